// Module eval: static exchange evaluation in pawn units.
#pragma once

#include "board/move.h"
#include "board/position.h"

extern const int SeeValue[12];           // K 0, Q 9, B 3, N 3, R 5, P 1 for both colours

Move leastValuableAttacker(const Position& pos, Square s);    // the side to move's cheapest capture on s, or 0
int staticExchange(Position& pos, Square s);            // >= 0; the position is left exactly as it was
// The "see " command's value: 0 for a number outside 0..63 or a square that holds no piece
// of the side not to move, otherwise staticExchange of the square.
int seeCommandValue(Position& pos, int square);
