#include "search/helpers.h"

#include <algorithm>
#include <exception>

#include "search/think.h"

namespace {

// Helpers in runs of 1, 2, 3 ... of each skip pattern: a helper with block size b and phase p
// searches depth d only when (d + p) / b is even.
constexpr int PATTERNS = 20;
constexpr int blockSize[PATTERNS] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int blockPhase[PATTERNS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

// The easy-move test's moves are shared by the first helpers only: its searches are short, and
// more threads on them would leave fewer to deepen from the start.
constexpr std::size_t EASY_MOVE_TEST_HELPERS = 3;

// The helper's context made ready for the next search: the main search's settings and root moves.
void prepare(Helper& helper, const SearchContext& main) {
    SearchContext& ctx = helper.ctx;
    ctx.params = main.params;
    ctx.rootMoves = main.rootMoves;
    ctx.stopSearch = false;
}

// The helper's thread: a deepening each time the main search raises `searching`.
void helperLoop(Helper& helper) {
    std::unique_lock<std::mutex> hold(helper.lock);
    for (;;) {
        helper.changed.wait(hold, [&helper] { return helper.searching || helper.quit; });
        if (helper.quit) return;
        hold.unlock();
        // no deeper than the main search goes: a depth the interface asked for is the deepest line
        if (helper.report.rootScores != nullptr) {
            helper.ctx.searchInBackground = true;  // no clock: the main thread's test reads it
            scoreRootMoves(*helper.report.rootScores, helper.ctx, helper.pos);
        }
        Deepening plan{true, std::min(helper.report.leaderLastIteration, LAST_ITERATION)};
        plan.helper = &helper.report;
        deepen(helper.ctx, helper.pos, plan, 0.0);
        hold.lock();
        helper.searching = false;
        helper.changed.notify_all();
    }
}

// Whether the helper has what a search needs: its pawn table and its thread.
bool ready(const Helper& helper) { return helper.ctx.pawns.count > 0 && helper.thread.joinable(); }

// Hands the helper a search on a copy of pos; false if the copy cannot be had.
bool startHelper(Helper& helper, SearchContext& main, const Position& pos, int lastIteration, int index,
                 BusyNodes& busy, SearchLead& lead, RootScores* rootScores) {
    helper.ctx.nodeCount = 0;
    helper.ctx.busyNodes = &busy;
    prepare(helper, main);
    helper.report.index = index;
    helper.report.lead = &lead;
    helper.report.rootScores = rootScores;
    helper.report.leaderStop = &main.stopSearch;
    helper.report.leaderLastIteration = lastIteration;
    try {
        helper.pos = pos;
    } catch (const std::exception&) {
        return false;  // the search is left to the others
    }
    {
        const std::lock_guard<std::mutex> hold(lead.lock);
        lead.runners[static_cast<std::size_t>(index)].stop = &helper.ctx.stopSearch;
    }
    const std::lock_guard<std::mutex> hold(helper.lock);
    helper.searching = true;
    helper.changed.notify_all();
    return true;
}

// A new search on up to `threads`: no iteration completed yet.
void resetLead(SearchLead& lead, std::atomic<bool>& mainStop, int threads) {
    const std::lock_guard<std::mutex> hold(lead.lock);
    lead.deepest = 0;
    lead.ended = false;
    lead.runners.assign(static_cast<std::size_t>(threads), SearchLead::Runner{});
    lead.runners[0].stop = &mainStop;
    for (LeadIteration& iteration : lead.byHelpers) iteration.completed = false;
}

// Marks the search as ending, so that no thread takes its stop for an overtaking.
void endLead(SearchLead& lead) {
    const std::lock_guard<std::mutex> hold(lead.lock);
    lead.ended = true;
}

}  // namespace

bool helperSkipsIteration(int helper, int depth) {
    const int pattern = (helper - 1) % PATTERNS;
    return (depth + blockPhase[pattern]) / blockSize[pattern] % 2 != 0;
}

void reportIteration(HelperReport& report, int depth) {
    if (depth < report.leaderLastIteration) return;
    if (report.lead != nullptr) endLead(*report.lead);
    *report.leaderStop = true;
}

bool iterationStarts(SearchLead& lead, int runner, int depth) {
    const std::lock_guard<std::mutex> hold(lead.lock);
    if (lead.deepest >= depth) return false;
    lead.runners[static_cast<std::size_t>(runner)].iteration = depth;
    return true;
}

bool iterationEnds(SearchLead& lead, int runner, int depth, const LeadIteration& line) {
    const std::lock_guard<std::mutex> hold(lead.lock);
    SearchLead::Runner& self = lead.runners[static_cast<std::size_t>(runner)];
    self.iteration = 0;
    if (self.overtaken && !lead.ended) *self.stop = false;
    self.overtaken = false;
    if (lead.deepest >= depth) return true;
    if (!line.completed) return false;
    lead.deepest = depth;
    if (runner != 0 && depth < static_cast<int>(lead.byHelpers.size()))
        lead.byHelpers[static_cast<std::size_t>(depth)] = line;
    for (SearchLead::Runner& other : lead.runners) {
        if (other.iteration == 0 || other.iteration > depth) continue;
        other.overtaken = true;
        *other.stop = true;
    }
    return false;
}

LeadIteration helperIteration(SearchLead& lead, int depth) {
    const std::lock_guard<std::mutex> hold(lead.lock);
    return lead.byHelpers[static_cast<std::size_t>(depth)];
}

void makeHelpers(HelperPool& pool, TranspositionTable& tt, int threads, std::uint32_t pawnEntries) {
    const std::size_t wanted = threads > 1 ? static_cast<std::size_t>(threads - 1) : 0;
    {
        // the last search's helpers may go now: a stop raised before the next search starts its
        // own must find none to reach
        const std::lock_guard<std::mutex> hold(pool.starting);
        pool.started = 0;
    }
    while (pool.helpers.size() > wanted) pool.helpers.pop_back();
    // with memory short the searches run on the helpers there are
    try {
        if (wanted > 0 && pool.busy == nullptr) pool.busy = std::make_unique<BusyNodes>();
        while (pool.helpers.size() < wanted) pool.helpers.push_back(std::make_unique<Helper>(tt));
    } catch (const std::exception&) {
    }
    for (const std::unique_ptr<Helper>& helper : pool.helpers) {
        if (helper->ctx.pawns.count != pawnEntries) tryAllocatePawnHash(helper->ctx.pawns, pawnEntries);
        if (helper->thread.joinable()) continue;
        try {
            Helper& waiting = *helper;
            helper->thread = std::thread([&waiting] { helperLoop(waiting); });
        } catch (const std::exception&) {
        }
    }
}

std::size_t startHelpers(HelperPool& pool, SearchContext& main, const Position& pos, int lastIteration, int threads,
                         RootScores* rootScores) {
    const std::lock_guard<std::mutex> hold(pool.starting);
    main.busyNodes = nullptr;
    pool.started = 0;
    if (threads <= 1 || pool.busy == nullptr) return 0;  // without busy the threads could not keep apart
    const std::size_t wanted = static_cast<std::size_t>(threads - 1);
    resetLead(pool.lead, main.stopSearch, static_cast<int>(std::min(wanted, pool.helpers.size())) + 1);
    for (std::size_t i = 0; i < pool.helpers.size() && pool.started < wanted; ++i) {
        if (!ready(*pool.helpers[i]) ||
            !startHelper(*pool.helpers[i], main, pos, lastIteration, static_cast<int>(pool.started) + 1, *pool.busy,
                         pool.lead, pool.started < EASY_MOVE_TEST_HELPERS ? rootScores : nullptr))
            continue;
        std::swap(pool.helpers[i], pool.helpers[pool.started]);  // the started ones first, so that the count names them
        ++pool.started;
    }
    main.busyNodes = pool.started > 0 ? pool.busy.get() : nullptr;
    return pool.started;
}

Helper::~Helper() {
    if (!thread.joinable()) return;
    ctx.stopSearch = true;
    {
        const std::lock_guard<std::mutex> hold(lock);
        quit = true;
        changed.notify_all();
    }
    thread.join();
}

namespace {

void raiseHelperStops(HelperPool& pool) {
    const std::lock_guard<std::mutex> hold(pool.starting);
    for (std::size_t i = 0; i < pool.started; ++i) pool.helpers[i]->ctx.stopSearch = true;
}

}  // namespace

void raiseSearchStops(HelperPool& pool, std::atomic<bool>& mainStop) {
    endLead(pool.lead);  // first, so that no thread takes its stop for an overtaking
    raiseHelperStops(pool);
    mainStop = true;
}

void stopHelpers(HelperPool& pool) {
    endLead(pool.lead);
    raiseHelperStops(pool);
    for (std::size_t i = 0; i < pool.started; ++i) {
        Helper& helper = *pool.helpers[i];
        std::unique_lock<std::mutex> hold(helper.lock);
        helper.changed.wait(hold, [&helper] { return !helper.searching; });
    }
}

std::uint64_t helperNodes(const HelperPool& pool) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < pool.started; ++i) total += pool.helpers[i]->ctx.nodeCount.load(std::memory_order_relaxed);
    return total;
}
