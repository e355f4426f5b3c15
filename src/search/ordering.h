// Module AI: ordering keys and killer moves.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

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
// Puts each move's order key into its top 8 bits: the hash move first, then promotions, captures
// by their value, the killers and the other quiet moves.
void scoreMoves(Position& pos, const KillerTable& killers, MoveList& list, bool quiescence, int ply, Move hashMove);
// Moves read one by one before the rest of the list is sorted at once: a node that cuts off
// mostly does so within them, and one that reads further mostly reads every move.
constexpr std::uint32_t PICKED_ONE_BY_ONE = 4;
// Brings the greatest of the moves from index i on to index i and returns it; i runs 0, 1, 2 ...
// without gaps. Moves differ in their low bits, so the list read this way is in one descending
// order by the whole value, and a node that cuts off early has not ordered the moves it never
// reads.
inline Move pickBest(MoveList& list, std::uint32_t i) {
    if (i < PICKED_ONE_BY_ONE) {
        std::uint32_t best = i;
        for (std::uint32_t j = i + 1; j < list.count; ++j)
            if (list.moves[j] > list.moves[best]) best = j;
        std::swap(list.moves[i], list.moves[best]);
    } else if (i == PICKED_ONE_BY_ONE) {
        std::sort(list.moves + i, list.moves + list.count, std::greater<Move>());
    }
    return list.moves[i];
}
// scoreMoves, then the whole list in that descending order.
void orderMoves(Position& pos, const KillerTable& killers, MoveList& list, bool quiescence, int ply, Move hashMove);
