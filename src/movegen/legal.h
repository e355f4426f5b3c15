// Legal move lists, the end-of-game test and perft.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/move.h"
#include "board/position.h"

// The rule of legality: playing the pseudo-legal move m leaves the mover's king unattacked.
bool isLegalMove(Position& pos, Move m);
void legalMoves(Position& pos, MoveList& list);   // appends the legal moves in generation order
// The generator's own value of the legal move m names (order key ignored), or 0 if none.
Move findLegalMove(Position& pos, Move m);
std::uint64_t perft(Position& pos, int depth);    // move paths of that length; depth must be >= 0
// setBoardFromFEN, refusing also a position in which the side to move could take the other
// king: no game reaches one, and the search finds nothing to play there.
bool setPlayableBoardFromFEN(Position& pos, std::string_view fen);
bool gameEnded(Position& pos);                  // the side to move has no legal move (or can take a king)
