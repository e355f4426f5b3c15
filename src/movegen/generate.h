// Module movegen: pseudo-legal move generation in its fixed order.
#pragma once

#include <vector>

#include "board/move.h"
#include "board/position.h"

void generateMoves(const Position& pos, MoveList& list);     // appends every pseudo-legal move of the side to move
void generateCaptures(const Position& pos, MoveList& list);  // captures, en passant and queen promotions only
// Fills out (emptied first) with the moves of generateMoves, in the same order; false (the
// "null" vector) as soon as a piece of the side to move is found attacking the enemy king.
bool generateMoveVector(const Position& pos, std::vector<Move>& out);
