// Module movegen: pseudo-legal move generation in its fixed order.
#pragma once

#include <cstdint>
#include <vector>

#include "board/move.h"
#include "board/position.h"

void generateMoves(const Position& pos, MoveList& list);     // appends every pseudo-legal move of the side to move
void generateCaptures(const Position& pos, MoveList& list);  // captures, en passant and queen promotions only
// Whether generateMoves gives m (its order key ignored), found without generating: a move read
// from a table that other searches write is tried only if it is one.
bool isGeneratedMove(const Position& pos, Move m);
// The moves of generateMoves that pass the test, counted without a list: only the moves from
// the tested squares and the en-passant captures are put to it, every other one counts.
using MoveTest = bool (*)(Position& pos, Move m);
std::uint64_t countMoves(Position& pos, Bitboard tested, MoveTest test);
// Fills out (emptied first) with the moves of generateMoves, in the same order; false (the
// "null" vector) as soon as a piece of the side to move is found attacking the enemy king.
bool generateMoveVector(const Position& pos, std::vector<Move>& out);
