// Playing and taking back moves on the position, incrementally and through the history stacks.
#pragma once

#include "movegen/move.h"

void makeMove(Move m);       // plays a pseudo-legal move; legality is the caller's test
void unmakeMove();           // restores the position before the last makeMove; no-op without one
void makeNullMove();         // passes: side, key, en-passant layer and half-move clock
void unmakeNullMove();       // restores the position before the last makeNullMove
