// Module AI: the background search for pondering, analysis and the benchmark.
#pragma once

#include <functional>

#include "board/position.h"
#include "search/search.h"

// How a background search runs: pondering shows its scores from the engine's side, the
// benchmark ends after its 7th iteration.
struct BackgroundPlan {
    bool analysis;   // the position's own side is shown (else the engine ponders the opponent's move)
    bool bench;
};

// Deepens on pos until the context's stop flag (or the plan's last iteration).
void backgroundThink(SearchContext& ctx, Position& pos, BackgroundPlan plan);
// Clears the stop flag and starts the context's background thread on pos; a search the
// context runs already is stopped first. pos must stay put until the search is stopped.
void startBackgroundSearch(SearchContext& ctx, Position& pos, BackgroundPlan plan);
// Starts the context's background thread on body; a search the context runs already is
// stopped first. A thread that cannot start is reported on one line, and body does not run.
void runInBackground(SearchContext& ctx, std::function<void()> body);
void stopBackgroundSearch(SearchContext& ctx);     // sets the stop flag and joins the thread, if one runs
void waitBackgroundSearch(SearchContext& ctx);     // joins the thread when it ends by itself (bench)
bool backgroundSearchRunning(const SearchContext& ctx);
