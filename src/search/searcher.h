// Module AI: the engine's one searcher (the transposition table, the main context with its helper
// threads, and the thread every search runs on) and the limits each search is given.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

#include "board/move.h"
#include "board/position.h"
#include "search/helpers.h"
#include "search/report.h"
#include "search/search.h"
#include "search/clock.h"
#include "search/strength.h"
#include "search/think.h"
#include "search/ttable.h"

constexpr double NO_TIME_GIVEN = -1;

// What one search is asked for.
struct SearchLimits {
    // The engine's own move under ownClock: the deadlines allocateTime gives it (with bonusMoves
    // and movesSinceBook below), read from the second iteration on, the easy-move test first, full-window iterations each
    // counting its own nodes, the fail-low bonus. Every other search deepens with aspiration
    // windows and counts the nodes of the whole search.
    bool ownMove = false;
    const Clock* ownClock = nullptr;
    // The time budget from the interface's clock readings, in seconds (NO_TIME_GIVEN: none); the
    // time runs out only once the first iteration is complete.
    double moveTime = NO_TIME_GIVEN;    // the time for this move as given
    double timeLeft = NO_TIME_GIVEN;    // the mover's clock, what must be kept back already taken off
    double increment = 0;
    int movesToGo = 0;                  // moves to the next time control, 0 for none
    int bonusMoves = 0;                 // the first moves out of the book get more time...
    int movesSinceBook = 0;             // ...counted by this, the search's own move included
    int depth = LAST_ITERATION;         // the last iteration
    std::uint64_t nodes = UINT64_MAX;   // the search stops once the main thread entered this many
    int mate = 0;                       // the search ends on a mate in at most this many moves
    bool infinite = false;              // the search waits for the stop, whatever else ends it
    bool ponder = false;                // the same until ponderhit
    MoveList rootMoves{};               // the root searches only these (none: every legal move)
    int lines = 1;                      // each iteration shows this many best lines (on one thread)
    bool oneThread = false;             // no helper threads, whatever the engine has
    bool choosesMove = true;            // the search ends with the move to play
};

// A search of the position until it is stopped (analysis, pondering), choosing no move.
inline SearchLimits untilStopped() {
    SearchLimits limits;
    limits.infinite = true;
    limits.choosesMove = false;
    return limits;
}
// The benchmark's search of a position: seven iterations on one thread, choosing no move.
inline SearchLimits benchmarkSearch() {
    SearchLimits limits;
    limits.depth = BENCH_ITERATIONS;
    limits.oneThread = true;  // the benchmark's node count is the search's fingerprint
    limits.choosesMove = false;
    return limits;
}

// How a search that chooses a move ended.
struct SearchOutcome {
    Move move = NO_MOVE;   // the move to play, NO_MOVE only where the root has no move
    Move reply = NO_MOVE;  // the reply expected: the variation's or the table's, if legal
    int score = 0;         // of the last completed iteration
};

struct Searcher {
    Searcher() { main.helpers = &helpers; }
    ~Searcher();  // stops a running search
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    TranspositionTable tt;
    HelperPool helpers;          // the threads that search beside the main one
    SearchContext main{tt};
    std::thread thread;          // runs the search until it ends or is stopped
    // The running or last search.
    SearchLimits limits;
    const SearchReporter* reporter = nullptr;
    Position* pos = nullptr;
    DeepeningResult result{0, NO_MOVE};
    std::atomic<bool> finished{false};   // the search ended by itself
    double started = 0;
    double deadline = HUGE_VAL;          // of a time budget
    TTRecord rootEntryAside{};           // the root's entry, while a search kept to some moves runs
    Strength strength;                   // the level of the moves it chooses
};

// The threads every search uses from now on, the main one included. The helpers beyond it are
// made at once, each with a pawn table of the main context's size and its thread waiting, so that
// no search, stop or clock waits for them; with the main pawn table not yet made, they are made
// by the next call. No search may run.
void setSearchThreads(Searcher& s, int threads);
// Starts a search of pos on the searcher's thread (a running one is stopped first); pos and the
// reporter must stay put until it is stopped or waited for. False, with nothing started, if the
// thread cannot start.
bool searchStart(Searcher& s, Position& pos, const SearchLimits& limits, const SearchReporter* reporter);
// Sets the stop flag and waits for the search to end; then, as searchWait.
SearchOutcome searchStop(Searcher& s);
// Waits for the search to end by itself; returns the move it chose, if it chooses one (else, or
// with no search running, an empty outcome).
SearchOutcome searchWait(Searcher& s);
// searchStart, then searchWait; where the thread cannot start, the search runs on the calling
// thread instead.
SearchOutcome searchRun(Searcher& s, Position& pos, const SearchLimits& limits, const SearchReporter* reporter);
// A pondering search becomes the search of the engine's own move: its time budget runs from now.
void searchPonderhit(Searcher& s);
// A search that waits for the stop no longer does: it is due as soon as its first iteration is
// complete.
void searchEndSoon(Searcher& s);
bool searchRunning(const Searcher& s);
// Whether a running search is due to be stopped: it ended by itself, or its time is up and its
// first iteration complete. Never for a search that waits for the stop.
bool searchDue(const Searcher& s);
// Until when whoever drives the search may wait before searchDue can change by the clock: the
// deadline, or steps of a millisecond while a due search still works on its first iteration.
double searchWakeTime(const Searcher& s);
