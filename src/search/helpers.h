// Module AI: the helper threads that search the same root beside the main search, sharing its
// transposition table.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/position.h"
#include "search/search.h"
#include "search/think.h"

// An iteration a thread completed, as that thread saw it.
struct LeadIteration {
    bool completed = false;
    int score = 0;
    Move move = NO_MOVE;
    std::array<Move, PV_LIMIT> pv{};
    int pvLength = 0;
};

// How far the threads of one search have come. Each iteration counts as completed by the thread
// that completes it first; every thread still searching it or a shallower one cuts that search
// short and goes on beyond it, and the main thread shows the iterations helpers completed first.
struct SearchLead {
    struct Runner {                        // one thread of the search: 0 the main one, then the helpers
        int iteration = 0;                 // the one it searches, 0 between iterations
        bool overtaken = false;            // another thread completed it first and raised its stop for that
        std::atomic<bool>* stop = nullptr;
    };
    std::mutex lock;                       // guards everything below
    int deepest = 0;                       // the deepest iteration any thread completed
    bool ended = false;                    // the whole search ends: a raised stop is no overtaking
    std::vector<Runner> runners;
    std::array<LeadIteration, LAST_ITERATION + 1> byHelpers;  // by depth, those a helper completed first
};

// What a helper's deepening tells the main search while both run.
struct HelperReport {
    int index = 1;                         // the helper's number, 1 upwards: the depths it leaves out
    SearchLead* lead = nullptr;            // the search's, where the helper searches beside a main thread
    RootScores* rootScores = nullptr;      // the easy-move test it takes a share of first, if any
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
    SearchLead lead;                              // of the running or last search
    RootScores rootScores;                        // the easy-move test of the engine's own move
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
// that completes iteration lastIteration raises the main search's stop. With rootScores, the first
// few helpers first take their shares of those searches. Returns the number started.
std::size_t startHelpers(HelperPool& pool, SearchContext& main, const Position& pos, int lastIteration, int threads,
                         RootScores* rootScores = nullptr);
void stopHelpers(HelperPool& pool);                  // sets every helper's stop flag and waits until it has returned
// Sets the stop flag of every helper of the running search, and then the main search's, without
// waiting, from any thread: so that they stop together instead of one after the other.
void raiseSearchStops(HelperPool& pool, std::atomic<bool>& mainStop);
std::uint64_t helperNodes(const HelperPool& pool);   // nodes the helpers of the running or last search entered
// Whether helper number `helper` (1 upwards) leaves out iteration `depth`: helpers spread over
// neighbouring depths, so that they fill the table ahead of the main search instead of beside it.
bool helperSkipsIteration(int helper, int depth);
// Called by a helper's deepening for each iteration it completes: completing the main search's
// last iteration ends the search.
void reportIteration(HelperReport& report, int depth);
// Thread `runner` of the search is about to search iteration `depth`: false if another thread
// completed it already.
bool iterationStarts(SearchLead& lead, int runner, int depth);
// Thread `runner`'s iteration `depth` ended, completed or cut short (`line`). True if another
// thread completed it (or a deeper one) first; a stop raised for that is lowered again unless the
// search ends. Otherwise a completed iteration counts as this thread's (a helper's with its line),
// and the threads still on it or a shallower one are stopped to go on beyond it.
bool iterationEnds(SearchLead& lead, int runner, int depth, const LeadIteration& line);
LeadIteration helperIteration(SearchLead& lead, int depth);
