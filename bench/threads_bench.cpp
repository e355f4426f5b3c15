// Time to a fixed depth and node rate on several threads: each benchmark position searched from
// empty tables to the given depth by the background deepening, once per thread count, the counts
// one after the other on each position; then how long a stop takes to end and join every thread
// of a running analysis.
//   threads_bench [depth] [positions] [threads...]   (defaults 10, 100, 1 2 4 8)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "eval/benchpositions.h"
#include "eval/pawns.h"
#include "frontend/xboard/protocol.h"
#include "frontend/engine.h"
#include "search/searcher.h"
#include "search/clock.h"
#include "search/think.h"

namespace {

struct Run {
    double seconds = 0;
    double nodes = 0;
    double mainNodes = 0;  // the main thread's alone: its share of the work to the depth
};

void clearTables(Engine& engine) {
    ttClear(engine.searcher.tt);
    clearKillers(engine.searcher.main.killerMoves);
    clearPawnHashKeys(engine.searcher.main.pawns);
    for (const auto& helper : engine.searcher.helpers.helpers) {
        clearKillers(helper->ctx.killerMoves);
        if (helper->ctx.pawns.count != 0) clearPawnHashKeys(helper->ctx.pawns);
    }
}

// One position searched on the engine's threads; its time and nodes are added to the run.
void searchPosition(Engine& engine, int depth, const char* fen, Run& run) {
    clearTables(engine);
    setBoardFromFEN(engine.game.pos, fen);
    engine.searcher.main.stopSearch = false;
    const double start = nowSeconds();
    deepen(engine.searcher.main, engine.game.pos, Deepening{true, depth}, start);
    run.seconds += nowSeconds() - start;
    run.nodes += static_cast<double>(searchedNodes(engine.searcher.main));
    run.mainNodes += static_cast<double>(engine.searcher.main.nodeCount);
}

// The longest of a few stops of an analysis on the engine's threads, in milliseconds.
double longestStop(Engine& engine) {
    double longest = 0;
    for (int i = 0; i < 10; ++i) {
        setBoardFromFEN(engine.game.pos, benchPositions[i]);
        searchStart(engine.searcher, engine.game.pos, untilStopped(), nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double start = nowSeconds();
        searchStop(engine.searcher);
        longest = std::max(longest, (nowSeconds() - start) * 1000);
    }
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    const int depth = argc > 1 ? std::atoi(argv[1]) : 10;
    const int positions = argc > 2 ? std::atoi(argv[2]) : BENCH_POSITION_COUNT;
    std::vector<int> counts;
    for (int i = 3; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1, 2, 4, 8};
    if (depth < 1 || positions < 1 || positions > BENCH_POSITION_COUNT) {
        std::fprintf(stderr, "usage: threads_bench [depth] [positions 1-%d] [threads...]\n", BENCH_POSITION_COUNT);
        return 2;
    }
    // an engine for each thread count, so that each keeps its helper threads; the counts take
    // each position in turn, so that a machine that slows down meanwhile slows them all alike
    std::vector<std::unique_ptr<Engine>> engines;
    for (int threads : counts) {
        engines.push_back(std::make_unique<Engine>(Settings{}));
        engineInit(*engines.back());
        setSearchThreads(engines.back()->searcher, threads);
    }
    std::vector<Run> runs(counts.size());
    for (int i = 0; i < positions; ++i)
        for (std::size_t c = 0; c < counts.size(); ++c) searchPosition(*engines[c], depth, benchPositions[i], runs[c]);
    // the nodes against one thread's show the work the threads repeat, apart from how busy the machine is
    std::printf("depth %d, %d positions\nthreads  seconds  a position  speed-up  nodes/s  node-rate scaling  "
                "main-thread nodes  nodes against one thread\n",
                depth, positions);
    const Run& single = runs.front();
    for (std::size_t c = 0; c < counts.size(); ++c) {
        const Run& run = runs[c];
        std::printf("%7d  %7.2f  %10.3f  %8.2f  %7.0f  %17.2f  %17.0f  %24.2f\n", counts[c], run.seconds,
                    run.seconds / positions, single.seconds / run.seconds, run.nodes / run.seconds,
                    (run.nodes / run.seconds) / (single.nodes / single.seconds), run.mainNodes, run.nodes / single.nodes);
    }
    const std::size_t most = static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    std::printf("stop and join of an analysis on %d threads: at most %.2f ms in 10 tries\n", counts[most],
                longestStop(*engines[most]));
    return 0;
}
