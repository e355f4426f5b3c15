#include "search/background.h"

#include <exception>

#include "search/clock.h"
#include "search/think.h"

void backgroundThink(SearchContext& ctx, Position& pos, BackgroundPlan plan) {
    Deepening deepening{true, plan.bench ? BENCH_ITERATIONS : LAST_ITERATION};
    deepening.reporter = plan.reporter;
    deepening.parallel = !plan.bench;  // the benchmark's node count is the search's fingerprint
    deepen(ctx, pos, deepening, nowSeconds());
}

bool runInBackground(SearchContext& ctx, std::function<void()> body) {
    stopBackgroundSearch(ctx);  // there is never more than one search thread per context
    ctx.stopSearch = false;
    // With memory short the thread may not start; the engine goes on without this search
    // rather than end mid-game.
    try {
        ctx.backgroundThread = std::thread(std::move(body));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool startBackgroundSearch(SearchContext& ctx, Position& pos, BackgroundPlan plan) {
    return runInBackground(ctx, [&ctx, &pos, plan] { backgroundThink(ctx, pos, plan); });
}

void stopBackgroundSearch(SearchContext& ctx) {
    if (!ctx.backgroundThread.joinable()) return;
    ctx.stopSearch = true;
    ctx.backgroundThread.join();
}

void waitBackgroundSearch(SearchContext& ctx) {
    if (ctx.backgroundThread.joinable()) ctx.backgroundThread.join();
}

bool backgroundSearchRunning(const SearchContext& ctx) { return ctx.backgroundThread.joinable(); }
