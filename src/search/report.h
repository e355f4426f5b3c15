// What a search tells whoever runs it. The search prints nothing: each front end turns these
// reports into the lines of its own protocol.
#pragma once

#include <cstdint>
#include <functional>

#include "board/move.h"

// A completed iteration, or one line of it where several are shown.
struct IterationReport {
    int depth;
    int score;              // from the point of view of the searched position's side to move
    std::uint64_t nodes;    // as the line counts them: the iteration's own, or the whole search's
    double seconds;         // since the search started
    const Move* pv;         // the principal variation read from the table, pvLength moves
    int pvLength;
    int line = 0;           // 0 where one line is shown, else its number (1 the best)
};

// Events of the engine's own move that its interface is told about.
enum class SearchNote {
    EASY_MOVE,       // one move stands out: it gets the shorter deadline
    FAIL_LOW_BONUS,  // the score fell: the search gets the longer deadline
};

// The time the engine's own move was given, told before its search begins.
struct TimeAllocation {
    double seconds;
    double bonusPercent;  // the bonus near the book, or negative for none
};

// The front end's side of a search; any callback may be empty. All are called on the thread that
// searches, the iteration callback while the position is as the search found it.
struct SearchReporter {
    std::function<void(const IterationReport&)> iteration;
    std::function<void(SearchNote)> note;
    std::function<void(const TimeAllocation&)> timeAllocated;
    std::function<void()> done;  // the search has ended, by itself or stopped
};
