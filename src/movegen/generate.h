// Module movegen: pseudo-legal move generation in its fixed order.
#pragma once

#include <vector>

#include "movegen/move.h"

void generateMoves(MoveList& list);     // appends every pseudo-legal move of the side to move
void generateCaptures(MoveList& list);  // captures, en passant and queen promotions only
// Fills out (emptied first) with the moves of generateMoves, in the same order; false (the
// "null" vector) as soon as a piece of the side to move is found attacking the enemy king.
bool generateMoveVector(std::vector<Move>& out);
