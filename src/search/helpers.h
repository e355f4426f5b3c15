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

// An iteration a helper completed before any other thread did, as that helper saw it.
struct LeadIteration {
    bool completed = false;
    int score = 0;
    Move move = NO_MOVE;
    std::array<Move, PV_LIMIT> pv{};
    int pvLength = 0;
};

// How far the threads of one search have come. Each iteration counts as completed by the thread
// that completes it first; the main thread shows it and moves on to the next one, cutting its own
// search of that depth short.
struct SearchLead {
    std::mutex lock;                      // guards everything below
    int deepest = 0;                      // the deepest iteration any thread completed
    int mainIteration = 0;                // the one the main thread searches, 0 between iterations
    bool overtaken = false;               // a helper completed it first and raised the main stop for that
    bool ended = false;                   // the whole search ends: the main stop is no overtaking
    std::atomic<bool>* mainStop = nullptr;
    std::array<LeadIteration, LAST_ITERATION + 1> byHelpers;  // by depth, those a helper completed first
};

// What a helper's deepening tells the main search while both run.
struct HelperReport {
    int index = 1;                         // the helper's number, 1 upwards: the depths it leaves out
    SearchLead* lead = nullptr;            // the search's, where the helper searches beside a main thread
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
// Sets the stop flag of every helper of the running search, and then the main search's, without
// waiting, from any thread: so that they stop together instead of one after the other.
void raiseSearchStops(HelperPool& pool, std::atomic<bool>& mainStop);
std::uint64_t helperNodes(const HelperPool& pool);   // nodes the helpers of the running or last search entered
// Whether helper number `helper` (1 upwards) leaves out iteration `depth`: helpers spread over
// neighbouring depths, so that they fill the table ahead of the main search instead of beside it.
bool helperSkipsIteration(int helper, int depth);
// Called by a helper's deepening for each iteration it completes, its position at the root: the
// first thread to complete a depth records its line there and ends the main thread's search of
// that depth or a shallower one.
void reportIteration(HelperReport& report, SearchContext& ctx, Position& pos, int depth, int score, Move move);
// The main thread is about to search iteration `depth`: false if a helper completed it already.
bool mainIterationStarts(SearchLead& lead, int depth);
// The main thread's iteration `depth` ended, `completed` or cut short. True if a helper completed
// it (or a deeper one) first; the main stop that helper raised is lowered again unless the
// search ends. Otherwise a completed iteration counts as the main thread's.
bool mainIterationEnds(SearchLead& lead, int depth, bool completed);
// Whether any thread of the search completed iteration `depth` (none without a lead).
bool completedByAny(SearchLead* lead, int depth);
// The iteration a helper completed first at `depth`, if one did.
LeadIteration helperIteration(SearchLead& lead, int depth);
