// Module AI: ordering keys and killer moves.
#pragma once

#include <array>

#include "board/move.h"
#include "board/position.h"

struct KillerPair {
    std::uint32_t from1, to1, from2, to2;
};
constexpr int KILLER_PLIES = 102;
using KillerTable = std::array<KillerPair, KILLER_PLIES>;  // [ply]

// The piece a capture takes: the one on the to-square, or the pawn taken en passant.
inline int victimOf(const Position& pos, Move m) {
    const int piece = pos.mb[moveTo(m)];
    return piece == EMPTY ? (pos.moving_side == WHITE ? BP : WP) : piece;
}

void clearKillers(KillerTable& killers);
void storeKiller(KillerTable& killers, int ply, Move m);
void orderMoves(Position& pos, const KillerTable& killers, MoveList& list, bool quiescence, int ply, Move hashMove);
