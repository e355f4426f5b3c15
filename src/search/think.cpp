#include "search/think.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "board/makemove.h"
#include "board/output.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/state.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/ttable.h"

int movesOutOfBook = 0;
int lowScoreCount = 0;

namespace {

constexpr int PV_LIMIT = 20;
constexpr int LAST_ITERATION = 99;
constexpr int ALWAYS_STARTED_ITERATIONS = 3;

// The shallow search of every root move; an easy move stands out by easy_move_delta.
void easyMoveTest(const MoveList& legal) {
    const double r = searchDeadline - nowSeconds();
    if (r <= 1) return;
    const int depth = r > 10 ? 5 : r > 5 ? 4 : 3;
    int scores[MAX_MOVES];
    for (std::uint32_t i = 0; i < legal.count; ++i) {
        makeMove(legal.moves[i]);
        scores[i] = -alphaBeta(FULL_WINDOW_LOW, INFINITE_SCORE, depth, 2, true);
        unmakeMove();
    }
    std::uint32_t bestIndex = 0;
    for (std::uint32_t i = 1; i < legal.count; ++i)
        if (scores[i] > scores[bestIndex]) bestIndex = i;
    bool easy = true;
    for (std::uint32_t i = 0; i < legal.count; ++i)
        if (i != bestIndex && static_cast<long long>(scores[bestIndex]) - scores[i] < easy_move_delta) easy = false;
    if (easy) {
        printLine("(easy move, using less time)");
        searchDeadline = easyMoveDeadline;
    }
}

// The position to move in occurred before in the game: its table entries may hold scores
// of a repetition, so they are dropped.
void clearTableOnRepeatedPosition() {
    for (std::uint64_t key : hash_stack.items)
        if (key == hash) {
            ttClear();
            return;
        }
}

// Lines scores below the resign threshold; after resign_count of them in a row, resigns.
void resignationCount(int lastScore) {
    if (lastScore >= resign_threshold) {
        lowScoreCount = 0;
        return;
    }
    ++lowScoreCount;
    if (lowScoreCount >= resign_count) {
        printLine("resign");
        resigned = true;
    }
    printLine(std::to_string(lowScoreCount) + " " + std::to_string(resign_count));
}

// The search's move if it is one of the legal moves, otherwise the first legal move.
Move legalChoice(Move chosen, const MoveList& legal) {
    for (std::uint32_t i = 0; i < legal.count; ++i)
        if (moveBits(legal.moves[i]) == moveBits(chosen)) return chosen;
    return legal.count > 0 ? legal.moves[0] : NO_MOVE;
}

}  // namespace

void printPV(std::string& line, int n) {
    const int limit = std::min(n, PV_LIMIT);
    int count = 0;
    for (Move m = ttBestMove(); m != NO_MOVE && count < limit; m = ttBestMove()) {
        line += moveToString(m);
        line += ' ';
        makeMove(m);
        ++count;
    }
    while (count-- > 0) unmakeMove();
}

void printThinkingLine(int depth, int score, int centiseconds, unsigned long long nodes) {
    const char separator = use_tabs_in_post ? '\t' : ' ';
    std::string line;
    for (const std::string& field : {std::to_string(depth), std::to_string(score), std::to_string(centiseconds),
                                     std::to_string(nodes)}) {
        line += field;
        line += separator;
    }
    printPV(line, depth + 5);
    printLine(line);
}

void printTellothersLine(int depth, int score, double seconds) {
    std::string line = "tellothers Depth: " + std::to_string(depth) + "  Score: " + std::to_string(score) +
                       "  Time taken: " + formatDouble(seconds) + "  PV: ";
    printPV(line, depth + 5);
    printLine(line);
}

Move think() {
    // 1. book
    const Move bookMove = probeBook();
    if (bookMove != NO_MOVE) {
        printLine("(book move)");
        return bookMove;
    }
    // 2.
    ++movesOutOfBook;
    // 3. a forced move is played at once
    MoveList legal;
    legalMoves(legal);
    if (legal.count == 1) return legal.moves[0];
    // 4.
    allocateTime();
    // 5. The test's searches read the clock with the previous move's iteration number; a stop
    // they raise is cleared, so that the deepening still completes its first iteration.
    easyMoveTest(legal);
    stopSearch = false;
    // 6.
    const double start = nowSeconds();
    // 7.
    clearTableOnRepeatedPosition();

    // 8. iterative deepening
    int lastScore = 0;
    Move bestMove = NO_MOVE;
    for (int i = 1;; ++i) {
        if ((nowSeconds() >= searchDeadline && i > ALWAYS_STARTED_ITERATIONS) || i > LAST_ITERATION) break;
        nodeCount = 0;
        currentIteration = static_cast<std::uint8_t>(i);
        const int score = alphaBeta(FULL_WINDOW_LOW, INFINITE_SCORE, i, 1, true);
        const Move move = ttBestMove();
        if (stopSearch) continue;  // an interrupted iteration is discarded
        if (move != NO_MOVE) bestMove = move;
        if (postThinking) {
            const double elapsed = nowSeconds() - start;
            printThinkingLine(i, score, static_cast<int>(elapsed * 100), nodeCount);
            if (icsMode && i > 5 && score != 0 && nowSeconds() - start > 0.8)
                printTellothersLine(i, score, nowSeconds() - start);
        }
        if (i > 9 && static_cast<long long>(lastScore) - score > fail_low_threshold) {
            printLine("(search time bonus for fail low triggered)");
            searchDeadline = failLowDeadline;
        }
        lastScore = score;
    }

    // 9.-11.
    printLine(std::to_string(lastScore));
    resignationCount(lastScore);
    return legalChoice(bestMove, legal);
}
