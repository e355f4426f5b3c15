// The benchmark search (seven iterations of the background search per position) over the
// first N benchmark positions, at the default table sizes: nodes per second and the node total.
#include <benchmark/benchmark.h>

#include "board/fen.h"
#include "eval/benchpositions.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "frontend/state.h"
#include "movegen/attacks.h"
#include "search/background.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/ttable.h"

static void initEngineTables() {
    static const bool built = (initTables(), ttAllocate(), initEval(), allocatePawnHash(), true);
    (void)built;
}

static void BM_BenchSearch(benchmark::State& state) {
    initEngineTables();
    const int positions = static_cast<int>(state.range(0));
    const bool savedPost = postThinking;
    postThinking = false;
    benchMode = true;
    std::uint64_t total = 0;
    for (auto _ : state) {
        ttClear();
        clearKillers();
        clearPawnHashKeys();
        total = 0;
        for (int i = 0; i < positions; ++i) {
            setBoardFromFEN(benchPositions[i]);
            stopSearch = false;
            backgroundThink();
            total += nodeCount;
        }
    }
    benchMode = false;
    postThinking = savedPost;
    state.counters["nodes"] = static_cast<double>(total);
    state.counters["nps"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BenchSearch)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
