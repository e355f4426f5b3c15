// The benchmark search (seven iterations of the background search per position) over the
// first N benchmark positions, at the default table sizes: nodes per second and the node total.
#include <benchmark/benchmark.h>

#include "board/fen.h"
#include "eval/benchpositions.h"
#include "frontend/protocol.h"
#include "frontend/state.h"
#include "search/background.h"

static void BM_BenchSearch(benchmark::State& state) {
    Engine engine{Settings{}};
    engineInit(engine);
    const int positions = static_cast<int>(state.range(0));
    std::uint64_t total = 0;
    for (auto _ : state) {
        ttClear(engine.tt);
        clearKillers(engine.search.killerMoves);
        clearPawnHashKeys(engine.search.pawns);
        total = 0;
        for (int i = 0; i < positions; ++i) {
            setBoardFromFEN(engine.pos, benchPositions[i]);
            engine.search.stopSearch = false;
            backgroundThink(engine.search, engine.pos, BackgroundPlan{true, nullptr});
            total += engine.search.nodeCount;
        }
    }
    state.counters["nodes"] = static_cast<double>(total);
    state.counters["nps"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BenchSearch)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
