// Speed of the evaluation and of the operations around it over the 100 "bench" positions.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "eval/benchpositions.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"

// A position as the evaluation and the generators read it, restored by plain copies.
struct Snapshot {
    Layers layers;
    Mailbox mailbox;
    int side;
    std::uint8_t castling;
    int halfmoves;
    std::uint64_t key;
    int material;
    Bitboard whiteAttacks, blackAttacks;
    std::vector<Move> moves;
};

static std::vector<Snapshot> snapshots;

static void restore(const Snapshot& s) {
    board_desc = s.layers;
    mb = s.mailbox;
    moving_side = s.side;
    castle_flags = s.castling;
    num_halfmoves = s.halfmoves;
    hash = s.key;
    material_balance = s.material;
}

static void setUp() {
    if (!snapshots.empty()) return;
    initTables();
    initEval();
    allocatePawnHash();
    for (const char* fen : benchPositions) {
        setBoardFromFEN(fen);
        MoveList list;
        generateMoves(list);
        snapshots.push_back({board_desc, mb, moving_side, castle_flags, num_halfmoves, hash, material_balance,
                             attackMap(WHITE), attackMap(BLACK), std::vector<Move>(list.moves, list.moves + list.count)});
    }
}

// The cost of switching between the positions, included in every figure below.
static void BM_RestorePosition(benchmark::State& state) {
    setUp();
    for (auto _ : state)
        for (const Snapshot& s : snapshots) {
            restore(s);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * BENCH_POSITION_COUNT);
}
BENCHMARK(BM_RestorePosition);

static void BM_EvaluateWithAttackMaps(benchmark::State& state) {
    setUp();
    for (auto _ : state)
        for (const Snapshot& s : snapshots) {
            restore(s);
            benchmark::DoNotOptimize(evaluate(0, 0, s.whiteAttacks, s.blackAttacks));
        }
    state.SetItemsProcessed(state.iterations() * BENCH_POSITION_COUNT);
}
BENCHMARK(BM_EvaluateWithAttackMaps);

static void BM_AttackMapsBothColours(benchmark::State& state) {
    setUp();
    for (auto _ : state)
        for (const Snapshot& s : snapshots) {
            restore(s);
            benchmark::DoNotOptimize(attackMap(WHITE));
            benchmark::DoNotOptimize(attackMap(BLACK));
        }
    state.SetItemsProcessed(state.iterations() * BENCH_POSITION_COUNT);
}
BENCHMARK(BM_AttackMapsBothColours);

static void BM_GenerateMoves(benchmark::State& state) {
    setUp();
    MoveList list;
    for (auto _ : state)
        for (const Snapshot& s : snapshots) {
            restore(s);
            list.count = 0;
            generateMoves(list);
            benchmark::DoNotOptimize(list.count);
        }
    state.SetItemsProcessed(state.iterations() * BENCH_POSITION_COUNT);
}
BENCHMARK(BM_GenerateMoves);

// Every pseudo-legal move of every position made and taken back; items are move pairs.
static void BM_MakeUnmakeMove(benchmark::State& state) {
    setUp();
    std::int64_t pairs = 0;
    for (auto _ : state)
        for (const Snapshot& s : snapshots) {
            restore(s);
            for (Move m : s.moves) {
                makeMove(m);
                unmakeMove();
            }
            pairs += static_cast<std::int64_t>(s.moves.size());
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(pairs);
}
BENCHMARK(BM_MakeUnmakeMove);

BENCHMARK_MAIN();
