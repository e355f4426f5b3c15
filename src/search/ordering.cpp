#include "search/ordering.h"

#include <array>
#include <cstdlib>

#include "board/position.h"
#include "eval/see.h"

namespace {

constexpr int HASH_MOVE_KEY = 255;
constexpr int PROMOTION_KEY = 254;
constexpr int KILLER1_KEY = 150;
constexpr int KILLER2_KEY = 149;
constexpr int QUIET_KEY = 100;

// Victim and attacker rank of the main search's captures, by piece kind (K Q B N R P).
constexpr int captureRank[6] = {5, 4, 2, 2, 3, 1};
// The same by mailbox code (EMPTY included), so that no kind is worked out for each capture.
constexpr auto captureRankOfPiece = [] {
    std::array<int, EMPTY + 1> rank{};
    for (int piece = 0; piece <= EMPTY; ++piece) rank[piece] = captureRank[kindOf(piece)];
    return rank;
}();

// A killer's squares as the low twelve bits of a move hold them; a killer of squares outside the
// board (none is stored) gives a value no move's squares equal.
std::uint32_t squaresOf(std::uint32_t from, std::uint32_t to) { return from < 64 && to < 64 ? from | to << 6 : ~0u; }

int quietKey(Move m, std::uint32_t killer1, std::uint32_t killer2) {
    const std::uint32_t squares = m & 0xFFF;
    if (squares == killer1) return KILLER1_KEY;
    if (squares == killer2) return KILLER2_KEY;
    return QUIET_KEY;
}

int mainCaptureKey(const Position& pos, Move m) {
    return 206 + 6 * captureRankOfPiece[victimOf(pos, m)] - captureRankOfPiece[pos.mb[moveFrom(m)]];
}

// Material won or lost after the opponent's best recapture sequence, in pawn units.
int quiescenceCaptureKey(const Position& pos, Move m) {
    const int a = SeeValue[pos.mb[moveFrom(m)]];
    const int v = SeeValue[victimOf(pos, m)];
    int gain;
    // en passant takes a pawn with a pawn, so it never needs the exchange
    if (v >= a)
        gain = v - a;
    else
        gain = v - exchangeAfterCapture(pos, m);
    return gain >= 0 ? 200 + gain : 50 + gain;
}

}  // namespace

void clearKillers(KillerTable& killers) {
    for (KillerPair& k : killers.plies) k = KillerPair{0, 0, 0, 0};
    killers.history = SearchHistory{};
}

void storeKiller(KillerTable& killers, int ply, Move m) {
    KillerPair& k = killers[ply];
    const std::uint32_t from = moveFrom(m), to = moveTo(m);
    if (from == k.from1 && to == k.to1) return;
    k.from2 = k.from1;
    k.to2 = k.to1;
    k.from1 = from;
    k.to1 = to;
}

void scoreMoves(Position& pos, const KillerTable& killerTable, MoveList& list, bool quiescence, int ply,
                Move hashMove) {
    const KillerPair& killers = killerTable[ply];
    const std::uint32_t killer1 = squaresOf(killers.from1, killers.to1), killer2 = squaresOf(killers.from2, killers.to2);
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const Move m = moveBits(list.moves[i]);
        int key;
        if (m == hashMove)
            key = HASH_MOVE_KEY;
        else if (isPromotion(m))
            key = PROMOTION_KEY;
        else if (!isCapture(m))
            key = quietKey(m, killer1, killer2);
        else if (!quiescence)
            key = mainCaptureKey(pos, m);
        else
            key = quiescenceCaptureKey(pos, m);
        list.moves[i] = withOrderKey(m, key);
    }
}

void updateQuietHistory(SearchHistory& history, int side, Move m, int bonus) {
    std::int16_t& h = history.quiet[side][m & 0xFFF];
    bonus = std::clamp(bonus, -HISTORY_LIMIT, HISTORY_LIMIT);
    h = static_cast<std::int16_t>(h + bonus - h * std::abs(bonus) / HISTORY_LIMIT);
}

void scoreByHistory(const Position& pos, const SearchHistory& history, MoveList& list, Move counter,
                    bool losingCapturesLast) {
    // the history's range spread over the keys between the losing captures and the counter move
    constexpr int LOWEST_QUIET_KEY = LOSING_CAPTURE_KEY + 1, QUIET_KEYS = COUNTER_MOVE_KEY - LOWEST_QUIET_KEY;
    const Move counterSquares = counter & 0xFFF;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const Move m = list.moves[i];
        const int key = moveOrderKey(m);
        if (key == QUIET_KEY) {
            const int h = quietHistory(history, pos.moving_side, m);
            const int bucket = (h + HISTORY_LIMIT) * QUIET_KEYS / (2 * HISTORY_LIMIT + 1);
            const bool isCounter = counter != NO_MOVE && (m & 0xFFF) == counterSquares;
            list.moves[i] = withOrderKey(m, isCounter ? COUNTER_MOVE_KEY : LOWEST_QUIET_KEY + bucket);
        } else if (losingCapturesLast && isCapture(m) && !isPromotion(m) && key < HASH_MOVE_KEY) {
            const int a = SeeValue[pos.mb[moveFrom(m)]];
            const int v = SeeValue[victimOf(pos, m)];
            if (v < a && v - exchangeAfterCapture(pos, m) < 0) list.moves[i] = withOrderKey(m, LOSING_CAPTURE_KEY);
        }
    }
}

void orderMoves(Position& pos, const KillerTable& killers, MoveList& list, bool quiescence, int ply, Move hashMove) {
    scoreMoves(pos, killers, list, quiescence, ply, hashMove);
    for (std::uint32_t i = 0; i < list.count; ++i) pickBest(list, i);
}
