// Module AI: the background search for pondering, analysis and the benchmark.
#pragma once

#include <functional>

#include "board/position.h"
#include "search/search.h"

#include "search/report.h"

// How a background search runs: the benchmark ends after its 7th iteration on one thread.
struct BackgroundPlan {
    bool bench;
    const SearchReporter* reporter;  // told of each iteration; none: silent
};

// Deepens on pos until the context's stop flag (or the plan's last iteration).
void backgroundThink(SearchContext& ctx, Position& pos, BackgroundPlan plan);
// Clears the stop flag and starts the context's background thread on pos; a search the
// context runs already is stopped first. pos and the reporter must stay put until the search is
// stopped. False if the thread cannot start: the search does not run.
bool startBackgroundSearch(SearchContext& ctx, Position& pos, BackgroundPlan plan);
// Starts the context's background thread on body; a search the context runs already is
// stopped first. False if the thread cannot start: body does not run.
bool runInBackground(SearchContext& ctx, std::function<void()> body);
void stopBackgroundSearch(SearchContext& ctx);     // sets the stop flag and joins the thread, if one runs
void waitBackgroundSearch(SearchContext& ctx);     // joins the thread when it ends by itself (bench)
bool backgroundSearchRunning(const SearchContext& ctx);
