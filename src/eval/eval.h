// Module eval: static evaluation, game phase and attack maps.
#pragma once

#include "board/position.h"
#include "board/types.h"
#include "eval/pawns.h"

constexpr Bitboard ALL_ONES = ~Bitboard{0};

void initEval();                     // file and pawn square sets, closeness, outpost masks; once
int gamePhase(const Position& pos);                     // 0, 1 or 2 (endgame) by the count of non-pawn pieces
Bitboard attackMap(const Position& pos, int colour);      // every square the colour's pieces attack
int pieceMobility(const Position& pos, Square s, Bitboard whiteAttacks, Bitboard blackAttacks);
int trapPatterns(const Position& pos);                  // sum of the trapped-piece patterns that hold, White positive
// Score for the side to move; with whiteAttacks all-ones both maps are computed inside. The pawn
// structure is looked up in, and stored to, the given pawn table.
int evaluate(const Position& pos, PawnTable& pawns, int alpha, int beta, Bitboard whiteAttacks, Bitboard blackAttacks);
