// Module AI: the helper threads that search the same root beside the main search, sharing its
// transposition table.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/position.h"
#include "search/search.h"

// What a helper's deepening tells the main search while both run.
struct HelperReport {
    int index = 1;                         // the helper's number, 1 upwards: the depths it leaves out
    std::atomic<std::uint64_t> completed{0};  // the last completed iteration: depth << 56 | move << 32 | score
    std::atomic<bool>* leaderStop = nullptr;  // raised once the helper completes the main search's last iteration
    int leaderLastIteration = 0;
};

// One helper: its own context (killers, pawn table, counters), its own copy of the position and
// a thread that waits between searches, so that a stop costs no thread's end and a start none's
// beginning.
struct Helper {
    explicit Helper(TranspositionTable& table) : ctx(table) {}
    ~Helper();  // ends the thread
    SearchContext ctx;
    Position pos;
    HelperReport report;
    std::mutex lock;                  // guards the two flags
    std::condition_variable changed;  // either flag changed
    bool searching = false;           // raised by the main search with a search to run, lowered by the helper after it
    bool quit = false;                // the thread ends
    std::thread thread;
};

// The helpers a main search starts; made with their tables and threads by makeHelpers, when the
// number of threads is set, so that no search waits for them.
struct HelperPool {
    int threads = 1;                              // threads a search uses, the main one included
    std::vector<std::unique_ptr<Helper>> helpers;  // threads - 1 of them, or fewer where memory ran short
    std::size_t started = 0;                      // helpers the running or last search started
    std::mutex starting;                          // held while they are started, so that a stop sees them all
    // the nodes the threads of the running search work on; made with the first helper, so that
    // an engine on one thread does not hold it
    std::unique_ptr<BusyNodes> busy;
};

// Gives the pool threads - 1 helpers (none for 1), each with a pawn table of pawnEntries and its
// thread started and waiting for a search. A helper whose table or thread cannot be had is left
// out of the searches. No search may run.
void makeHelpers(HelperPool& pool, TranspositionTable& tt, int threads, std::uint32_t pawnEntries);
// Hands each of the pool's helpers, up to the `threads` beyond the main one (none for 1), a
// deepening on its own copy of pos with the main context's settings, until stopHelpers. A helper
// that completes iteration lastIteration raises the main search's stop. Returns the number
// started.
std::size_t startHelpers(HelperPool& pool, SearchContext& main, const Position& pos, int lastIteration, int threads);
void stopHelpers(HelperPool& pool);                  // sets every helper's stop flag and waits until it has returned
// Sets the stop flag of every helper of the running search without waiting, from any thread:
// so that they stop together with the main search instead of after it.
void raiseHelperStops(HelperPool& pool);
std::uint64_t helperNodes(const HelperPool& pool);   // nodes the helpers of the running or last search entered
// Whether helper number `helper` (1 upwards) leaves out iteration `depth`: helpers spread over
// neighbouring depths, so that they fill the table ahead of the main search instead of beside it.
bool helperSkipsIteration(int helper, int depth);
// Called by a helper's deepening for each iteration it completes.
void reportIteration(HelperReport& report, int depth, int score, Move move);
// The result of the deepest iteration a helper completed beyond `depth`, if any did.
struct HelperResult {
    int depth = 0;
    int score = 0;
    Move move = NO_MOVE;
};
HelperResult deepestHelperResult(const HelperPool& pool, int depth);
