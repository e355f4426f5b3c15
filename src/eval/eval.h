// Module eval: static evaluation, game phase and attack maps.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "eval/pawns.h"

constexpr Bitboard ALL_ONES = ~Bitboard{0};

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
int evaluate(const Position& pos, PawnTable& pawns, int alpha, int beta, Bitboard whiteAttacks, Bitboard blackAttacks);
