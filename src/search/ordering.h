// Module AI: ordering keys and killer moves.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "board/move.h"
#include "board/position.h"

struct KillerPair {
    std::uint32_t from1, to1, from2, to2;
};
constexpr int KILLER_PLIES = 102;

// The piece a capture takes: the one on the to-square, or the pawn taken en passant.
inline int victimOf(const Position& pos, Move m) {
    const int piece = pos.mb[moveTo(m)];
    return piece == EMPTY ? (pos.moving_side == WHITE ? BP : WP) : piece;
}

// What the stronger search learns while it searches: a score for each quiet move by side and
// squares, the quiet move that refuted each (piece, to-square), and down the current line the
// move made at each ply (0: the null move) and each node's static score.
constexpr int HISTORY_LIMIT = 16384;  // a quiet move's score stays within plus or minus this
constexpr int LINE_PLIES = 128;       // more than the deepest ply a node reaches
constexpr int NO_STATIC_SCORE = INT32_MIN;  // a node in check has none
struct SearchHistory {
    std::array<std::array<std::int16_t, 4096>, 2> quiet{};  // [side][from | to << 6]
    std::array<std::array<Move, 64>, 12> counter{};        // [piece][to-square]
    std::array<Move, LINE_PLIES> line{};
    std::array<int, LINE_PLIES> staticScore{};
};

// The killers by ply, and the history beside them: what the search learns of quiet moves, all
// of it cleared together.
struct KillerTable {
    std::array<KillerPair, KILLER_PLIES> plies{};
    SearchHistory history;
    KillerPair& operator[](int ply) { return plies[ply]; }
    const KillerPair& operator[](int ply) const { return plies[ply]; }
};

void clearKillers(KillerTable& killers);  // the history with them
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
inline int quietHistory(const SearchHistory& history, int side, Move m) { return history.quiet[side][m & 0xFFF]; }
// Moves the quiet move's score towards the limit by bonus (a negative bonus towards minus it),
// by less the nearer it already is.
void updateQuietHistory(SearchHistory& history, int side, Move m, int bonus);
// The reply that refuted the move before, for the piece and square that move reached.
inline Move counterMoveTo(const SearchHistory& history, Move previous) {
    return previous == NO_MOVE ? NO_MOVE : history.counter[movePiece(previous)][moveTo(previous)];
}
// After scoreMoves, in the main search: quiet moves below the killers by the counter move and
// their history, and, where asked, captures that lose material after every quiet move.
constexpr int COUNTER_MOVE_KEY = 148;
constexpr int LOSING_CAPTURE_KEY = 55;
void scoreByHistory(const Position& pos, const SearchHistory& history, MoveList& list, Move counter,
                    bool losingCapturesLast);
// scoreMoves, then the whole list in that descending order.
void orderMoves(Position& pos, const KillerTable& killers, MoveList& list, bool quiescence, int ply, Move hashMove);
