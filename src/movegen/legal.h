// Legal move lists, the end-of-game test and perft.
#pragma once

#include <cstdint>

#include "movegen/move.h"

void legalMoves(MoveList& list);   // appends the legal moves in generation order
// The generator's own value of the legal move m names (order key ignored), or 0 if none.
Move findLegalMove(Move m);
std::uint64_t perft(int depth);    // move paths of that length; depth must be >= 0
bool gameEnded();                  // the side to move has no legal move (or can take a king)
