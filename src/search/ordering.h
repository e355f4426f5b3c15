// Module AI: ordering keys and killer moves.
#pragma once

#include "board/position.h"
#include "movegen/move.h"

struct KillerPair {
    std::uint32_t from1, to1, from2, to2;
};
constexpr int KILLER_PLIES = 102;
extern KillerPair killerMoves[KILLER_PLIES];

// The piece a capture takes: the one on the to-square, or the pawn taken en passant.
inline int victimOf(Move m) {
    const int piece = mb[moveTo(m)];
    return piece == EMPTY ? (moving_side == WHITE ? BP : WP) : piece;
}

void clearKillers();
void storeKiller(int ply, Move m);
void orderMoves(MoveList& list, bool quiescence, int ply, Move hashMove);
