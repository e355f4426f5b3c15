// perft from the initial position, for comparing generation and make/unmake speed.
#include <benchmark/benchmark.h>

#include "board/position.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"

static void BM_PerftInitial(benchmark::State& state) {
    // The static initialiser runs once per process, although this function is entered for each
    // depth.
    static const bool built = (initTables(), true);
    (void)built;
    Position pos;
    setInitialPosition(pos);
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = perft(pos, int(state.range(0)));
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = double(nodes);
    // nodes holds the count of a single perft; the flag multiplies it by the iterations before
    // dividing by the time.
    state.counters["nps"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerftInitial)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
