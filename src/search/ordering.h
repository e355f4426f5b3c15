// Module AI: ordering keys and killer moves.
#pragma once

#include "movegen/move.h"

struct KillerPair {
    std::uint32_t from1, to1, from2, to2;
};
constexpr int KILLER_PLIES = 102;
extern KillerPair killerMoves[KILLER_PLIES];

void clearKillers();
void storeKiller(int ply, Move m);
void orderMoves(MoveList& list, bool quiescence, int ply, Move hashMove);
