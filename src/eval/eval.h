// Module eval: static evaluation, game phase and attack maps.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "eval/pawns.h"

constexpr Bitboard ALL_ONES = ~Bitboard{0};

// The weights of the evaluation's whole-number terms, per phase where they vary by phase.
struct EvalWeights {
    int rookOpenAlone[3], rookOpenShared[3], rookHalfOpenAlone[3], rookHalfOpenShared[3];
    int bishopPair[3];
    int noCastlingRight[3], oneCastlingRight[3];  // charged to a side that has not castled
    int shieldPawn;       // king safety: each own pawn beside the king
    int shieldBase;       // king safety to start from
    int openFileNearKing; // king safety lost to a file by the king that the opponent's heavy pieces hold
    int kingSafetyDivisor;  // king safety times the opponent's piece material, divided by this
    // By phase and by the rank from the pawn's own side: a pawn no pawn of the opponent stands
    // before or beside on its way. A phase whose seventh-rank value is 0 has no such term.
    int passedByRank[3][8];
};
// The engine's own evaluation.
inline constexpr EvalWeights specifiedWeights{
    {75, 45, 15}, {56, 34, 11}, {50, 30, 10}, {38, 23, 8}, {50, 50, 75}, {90, 70, 0}, {45, 35, 0}, 10, -30, 5, 3300, {}};
// The stronger configuration's: king safety counts for more, castling early costs less, and a
// passed pawn gains the more the further it has come.
inline constexpr EvalWeights strongWeights{
    {75, 45, 15}, {56, 34, 11}, {50, 30, 10}, {38, 23, 8}, {50, 50, 75}, {60, 45, 0}, {30, 20, 0}, 12, -36, 10, 2200,
    {{0, 0, 4, 8, 16, 28, 48, 0}, {0, 0, 5, 12, 24, 40, 64, 0}, {0, 4, 8, 16, 32, 56, 90, 0}}};

void initEval();                     // file and pawn square sets, closeness, outpost masks; once
// The phase by the count of pieces other than pawns and kings: read, not compared twice.
inline constexpr auto phaseByCount = [] {
    std::array<std::uint8_t, 65> phase{};
    for (int n = 0; n <= 64; ++n) phase[n] = n >= 12 ? 0 : n >= 5 ? 1 : 2;
    return phase;
}();
// 0, 1 or 2 (endgame) by the count of non-pawn pieces; inline, since every node reads it
inline int gamePhase(const Position& pos) {
    return phaseByCount[popCount(pos.board_desc[All_idx] &
                                 ~(pos.board_desc[WP] | pos.board_desc[BP] | pos.board_desc[WK] | pos.board_desc[BK]))];
}
Bitboard attackMap(const Position& pos, int colour);      // every square the colour's pieces attack
int pieceMobility(const Position& pos, Square s, Bitboard whiteAttacks, Bitboard blackAttacks);
int trapPatterns(const Position& pos);                  // sum of the trapped-piece patterns that hold, White positive
// Score for the side to move; with whiteAttacks all-ones both maps are computed inside. The pawn
// structure is looked up in, and stored to, the given pawn table.
int evaluate(const Position& pos, PawnTable& pawns, int alpha, int beta, Bitboard whiteAttacks, Bitboard blackAttacks,
             const EvalWeights& weights = specifiedWeights);
