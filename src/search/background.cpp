#include "search/background.h"

#include <boost/thread/thread.hpp>
#include <exception>

#include "board/output.h"
#include "frontend/state.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/think.h"

bool benchMode = false;

namespace {

constexpr int ASPIRATION = 50;
constexpr int BENCH_ITERATIONS = 7;
constexpr int ITERATION_LIMIT = 100;

// The one background thread; never destroyed, so that no destructor runs while it searches
// during the process's exit.
boost::thread& backgroundThread() {
    static boost::thread* thread = new boost::thread;
    return *thread;
}

}  // namespace

void backgroundThink() {
    // "post", "nopost" and "ics" may arrive while an analysis runs and take effect at the next
    // iteration; the analysis mode only changes while no search runs.
    const bool analysis = analyzeMode;

    searchInBackground = true;
    nodeCount = 0;
    const double start = nowSeconds();
    int centre = 0;
    for (int i = 1;; ++i) {
        if (stopSearch) break;
        int score = alphaBeta(centre - ASPIRATION, centre + ASPIRATION, i, 1, true);
        if (score <= centre - ASPIRATION || score >= centre + ASPIRATION)
            score = alphaBeta(FULL_WINDOW_LOW, INFINITE_SCORE, i, 1, true);
        if (postThinking && !stopSearch) {
            // pondering searches the opponent's position: its score is turned to the engine's side
            const int shown = analysis ? score : -score;
            const double elapsed = nowSeconds() - start;
            printThinkingLine(i, shown, static_cast<int>(elapsed * 100), nodeCount);
            if (icsMode && score != 0 && i > 5 && nowSeconds() - start > 0.8)
                printTellothersLine(i, shown, nowSeconds() - start);
        }
        centre = score;
        if ((benchMode && i + 1 > BENCH_ITERATIONS) || i + 1 == ITERATION_LIMIT) break;
    }
    searchInBackground = false;
}

void startBackgroundSearch() {
    stopBackgroundSearch();  // there is never more than one search thread
    stopSearch = false;
    // With memory short the thread may not start; the engine goes on without this search
    // rather than end mid-game.
    try {
        backgroundThread() = boost::thread(backgroundThink);
    } catch (const std::exception&) {
        printLine("WARNING: cannot start a search thread. Running without it.");
    }
}

void stopBackgroundSearch() {
    if (!backgroundThread().joinable()) return;
    stopSearch = true;
    backgroundThread().join();
}

void waitBackgroundSearch() {
    if (backgroundThread().joinable()) backgroundThread().join();
}

bool backgroundSearchRunning() { return backgroundThread().joinable(); }
