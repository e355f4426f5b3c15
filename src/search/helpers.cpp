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

// The helper's context made ready for the next search: the main search's settings and root
// moves, a pawn table of the main one's size. False if that table cannot be had.
bool prepare(Helper& helper, const SearchContext& main) {
    SearchContext& ctx = helper.ctx;
    if (ctx.pawns.count != main.pawns.count && !tryAllocatePawnHash(ctx.pawns, main.pawns.count)) return false;
    ctx.R_null_move = main.R_null_move;
    ctx.techniques = main.techniques;
    ctx.easy_move_delta = main.easy_move_delta;
    ctx.fail_low_threshold = main.fail_low_threshold;
    ctx.rootMoves = main.rootMoves;
    ctx.stopSearch = false;
    return true;
}

// The helper's thread: a deepening each time the main search raises `searching`.
void helperLoop(Helper& helper) {
    std::unique_lock<std::mutex> hold(helper.lock);
    for (;;) {
        helper.changed.wait(hold, [&helper] { return helper.searching || helper.quit; });
        if (helper.quit) return;
        hold.unlock();
        // no deeper than the main search goes: a depth the interface asked for is the deepest line
        Deepening plan{true, 1, std::min(helper.report.leaderLastIteration, LAST_ITERATION)};
        plan.helper = &helper.report;
        deepen(helper.ctx, helper.pos, plan, 0.0);
        hold.lock();
        helper.searching = false;
        helper.changed.notify_all();
    }
}

// Hands the helper a search on a copy of pos, its thread started first if it has none; false if
// it cannot run.
bool startHelper(Helper& helper, SearchContext& main, const Position& pos, int lastIteration, int index,
                 BusyNodes& busy) {
    helper.ctx.nodeCount = 0;
    helper.ctx.busyNodes = &busy;
    helper.report.completed = 0;
    if (!prepare(helper, main)) return false;
    helper.report.index = index;
    helper.report.leaderStop = &main.stopSearch;
    helper.report.leaderLastIteration = lastIteration;
    try {
        helper.pos = pos;
        if (!helper.thread.joinable()) helper.thread = boost::thread([&helper] { helperLoop(helper); });
    } catch (const std::exception&) {
        return false;  // a thread that cannot start leaves the search to the others
    }
    const std::lock_guard<std::mutex> hold(helper.lock);
    helper.searching = true;
    helper.changed.notify_all();
    return true;
}

}  // namespace

bool helperSkipsIteration(int helper, int depth) {
    const int pattern = (helper - 1) % PATTERNS;
    return (depth + blockPhase[pattern]) / blockSize[pattern] % 2 != 0;
}

void reportIteration(HelperReport& report, int depth, int score, Move move) {
    report.completed.store(std::uint64_t(depth) << 56 | std::uint64_t(moveBits(move)) << 32 | std::uint32_t(score),
                           std::memory_order_relaxed);
    if (depth >= report.leaderLastIteration) *report.leaderStop = true;
}

HelperResult deepestHelperResult(const HelperPool& pool, int depth) {
    HelperResult deepest{depth};
    for (std::size_t i = 0; i < pool.started; ++i) {
        const std::uint64_t completed = pool.helpers[i]->report.completed.load(std::memory_order_relaxed);
        const int reached = static_cast<int>(completed >> 56);
        if (reached > deepest.depth && Move(completed >> 32 & 0xFFFFFF) != NO_MOVE)
            deepest = {reached, static_cast<std::int32_t>(completed), Move(completed >> 32 & 0xFFFFFF)};
    }
    return deepest;
}

std::size_t startHelpers(HelperPool& pool, SearchContext& main, const Position& pos, int lastIteration, int threads) {
    main.busyNodes = nullptr;
    pool.started = 0;
    if (threads <= 1) return 0;
    const std::size_t wanted = static_cast<std::size_t>(threads - 1);
    while (pool.helpers.size() > wanted) pool.helpers.pop_back();
    try {
        if (pool.busy == nullptr) pool.busy = std::make_unique<BusyNodes>();
        while (pool.helpers.size() < wanted) pool.helpers.push_back(std::make_unique<Helper>(main.tt));
    } catch (const std::exception&) {
        // with memory short the search runs on the helpers it has
    }
    if (pool.busy == nullptr) return 0;  // the threads could not keep out of each other's nodes
    for (std::size_t i = 0; i < pool.helpers.size(); ++i) {
        if (!startHelper(*pool.helpers[i], main, pos, lastIteration, static_cast<int>(pool.started) + 1, *pool.busy))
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

void stopHelpers(HelperPool& pool) {
    for (std::size_t i = 0; i < pool.started; ++i) pool.helpers[i]->ctx.stopSearch = true;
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
