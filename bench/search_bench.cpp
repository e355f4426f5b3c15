// The benchmark search (seven iterations of the background search per position) over the
// first N benchmark positions, at the default table sizes: nodes per second and the node total.
#include <benchmark/benchmark.h>

#include "board/fen.h"
#include "eval/benchpositions.h"
#include "frontend/xboard/protocol.h"
#include "frontend/engine.h"
#include "search/searcher.h"

static void BM_BenchSearch(benchmark::State& state) {
    Engine engine{Settings{}};
    engineInit(engine);
    const int positions = static_cast<int>(state.range(0));
    std::uint64_t total = 0;
    for (auto _ : state) {
        ttClear(engine.searcher.tt);
        clearKillers(engine.searcher.main.killerMoves);
        clearPawnHashKeys(engine.searcher.main.pawns);
        total = 0;
        for (int i = 0; i < positions; ++i) {
            setBoardFromFEN(engine.game.pos, benchPositions[i]);
            engine.searcher.main.stopSearch = false;
            searchRun(engine.searcher, engine.game.pos, benchmarkSearch(), nullptr);
            total += engine.searcher.main.nodeCount;
        }
    }
    state.counters["nodes"] = static_cast<double>(total);
    state.counters["nps"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BenchSearch)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
