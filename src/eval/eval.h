// Module eval: static evaluation, game phase and attack maps.
#pragma once

#include "board/types.h"

constexpr Bitboard ALL_ONES = ~Bitboard{0};

void initEval();                     // file and pawn square sets, closeness, outpost masks; once
int gamePhase();                     // 0, 1 or 2 (endgame) by the count of non-pawn pieces
Bitboard attackMap(int colour);      // every square the colour's pieces attack
int pieceMobility(Square s, Bitboard whiteAttacks, Bitboard blackAttacks);
int trapPatterns();                  // sum of the trapped-piece patterns that hold, White positive
// Score for the side to move; with whiteAttacks all-ones both maps are computed inside.
int evaluate(int alpha, int beta, Bitboard whiteAttacks, Bitboard blackAttacks);
