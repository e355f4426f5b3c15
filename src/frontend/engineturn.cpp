#include "frontend/engineturn.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "board/assertion.h"
#include "board/makemove.h"
#include "board/output.h"
#include "board/position.h"
#include "frontend/commands.h"
#include "frontend/state.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/background.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/think.h"
#include "search/ttable.h"

namespace {

// Occurrences of the current key among the positions 1 to num_halfmoves + 1 plies back, as
// far as the given number of history keys reaches; counting stops at the limit.
int earlierOccurrences(int limit, std::size_t keys) {
    // A set-up position may carry any counter, negative or near the int limit.
    const long long window = std::max(num_halfmoves + 1LL, 0LL);
    const std::size_t back = std::min<std::size_t>(std::size_t(window), keys);
    int count = 0;
    for (std::size_t i = 0; i < back && count < limit; ++i)
        if (hash_stack.top(i) == hash) ++count;
    return count;
}

void announceDraw(const char* line) {
    printLine(line);
    if (icsMode) printLine("tellics draw");
}

// A lone minor piece cannot mate a bare king. Two knights can (with the defender's help), so
// the position is not dead and the interface would score a claim there as a false one.
bool onlyHarmlessMinors(const std::array<int, 12>& count, int offset) {
    const int bishops = count[offset + BISHOP], knights = count[offset + KNIGHT];
    return count[offset + QUEEN] == 0 && count[offset + ROOK] == 0 && count[offset + PAWN] == 0 &&
           bishops + knights == 1;
}

bool bare(const std::array<int, 12>& count, int offset) {
    return count[offset + QUEEN] + count[offset + BISHOP] + count[offset + KNIGHT] + count[offset + ROOK] +
               count[offset + PAWN] == 0;
}

void ponderUntilNextLine() {
    startBackgroundSearch();
    std::string line = readCommandLine();
    stopBackgroundSearch();
    restartDispatchWith(std::move(line));
}

}  // namespace

void engineMove() {
    // A finished game (a "go" after mate or stalemate) has no move to play.
    if (gameEnded()) return;
    stopSearch = false;
    // A position met before would find its own draw score in the table.
    if (earlierOccurrences(1, hash_stack.size()) > 0) ttClear();
    const Move move = think();
    clearKillers();
    if (drawTest()) return;
    if (resigned) return;
    printLine("move " + moveToString(move));
    Clock& own = clockOf(engineColor);
    clockMoveDone(own);
    clockStop(own);
    clockStart(clockOf(engineColor ^ 1));
    makeMove(move);
    ignoreNextUndo = false;  // an "undo" from now on is meant for this game's moves
    lastEngineMoveTime = nowSeconds();
    if (drawTest()) return;
    if (gameEnded()) announceResult();
    insufficientMaterial();
}

bool drawTest() {
    // Only this game's positions count: keys from before its set-up are another game's.
    const std::size_t keysOfThisGame = hash_stack.size() - std::min(gameHistoryStart, hash_stack.size());
    if (earlierOccurrences(2, keysOfThisGame) == 2) {
        announceDraw("1/2-1/2 {Draw by repetition}");
        return true;
    }
    if (num_halfmoves > 100) {
        announceDraw("1/2-1/2 {Draw by 50-move-rule}");
        return true;
    }
    return false;
}

void announceResult() {
    engineAssert(gameEnded(), "gameEnded()", "misc", __LINE__);
    const bool white = moving_side == WHITE;
    const Square king = bitScan(board_desc[white ? WK : BK]);
    if (!isAttacked(king))
        printLine("1/2-1/2 {Stalemate}");
    else
        printLine(white ? "0-1 {Black mates}" : "1-0 {White mates}");
}

bool insufficientMaterial() {
    std::array<int, 12> count{};
    for (const std::uint8_t piece : mb)
        if (piece < 12) ++count[piece];
    const int white = 0, black = 6;
    const bool drawn = (bare(count, white) && bare(count, black)) ||
                       (bare(count, white) && onlyHarmlessMinors(count, black)) ||
                       (bare(count, black) && onlyHarmlessMinors(count, white));
    if (drawn) printLine("1/2-1/2 {Draw by insufficient material}");
    return drawn;
}

void replyToOpponentMove() {
    if (insufficientMaterial()) return;
    engineMove();
    if (gameEnded()) return;
    if (ponderEnabled) ponderUntilNextLine();
}
