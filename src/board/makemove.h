// Playing and taking back moves on the position, incrementally and through the history stacks.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "board/position.h"

// The key of the position after the pseudo-legal move m, which makeMove gives it.
std::uint64_t keyAfter(const Position& pos, Move m);
void makeMove(Position& pos, Move m);  // plays a pseudo-legal move; legality is the caller's test
// makeMove for a caller that has the move's keyAfter already, which becomes the position's key.
void makeMove(Position& pos, Move m, std::uint64_t key);
void unmakeMove(Position& pos);        // restores the position before the last makeMove; no-op without one
void makeNullMove(Position& pos);      // passes: side, key, en-passant layer and half-move clock
void unmakeNullMove(Position& pos);    // restores the position before the last makeNullMove
