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
    // Taken once in setUp, so that BM_EvaluateWithAttackMaps can hand them to evaluate without
    // timing attackMap as well.
    Bitboard whiteAttacks, blackAttacks;
    std::vector<Move> moves;
};

// Shared by every benchmark below. Once it holds entries, setUp takes them as the sign that its
// work is done.
static std::vector<Snapshot> snapshots;
// The benchmark's own records.
static Position pos;
static PawnTable pawns;

// Copies seven fields back into the shared pos. The full-move number is not part of a snapshot and
// stays as it stands.
static void restore(const Snapshot& s) {
    pos.board_desc = s.layers;
    pos.mb = s.mailbox;
    pos.moving_side = s.side;
    pos.castle_flags = s.castling;
    pos.num_halfmoves = s.halfmoves;
    pos.hash = s.key;
    pos.material_balance = s.material;
}

static void setUp() {
    // Every benchmark calls setUp first, since a filter may run any of them alone and the library
    // may enter one several times.
    if (!snapshots.empty()) return;
    initTables();
    initEval();
    allocatePawnHash(pawns, 524288);
    for (const char* fen : benchPositions) {
        setBoardFromFEN(pos, fen);
        MoveList list;
        generateMoves(pos, list);
        // The values are matched to the fields by position, so their order must follow Snapshot.
        // The vector takes only the first list.count moves.
        snapshots.push_back({pos.board_desc, pos.mb, pos.moving_side, pos.castle_flags, pos.num_halfmoves, pos.hash, pos.material_balance,
                             attackMap(pos, WHITE), attackMap(pos, BLACK), std::vector<Move>(list.moves, list.moves + list.count)});
    }
}

// The cost of switching between the positions, included in every figure below.
static void BM_RestorePosition(benchmark::State& state) {
    setUp();
    for (auto _ : state)
        for (const Snapshot& s : snapshots) {
            restore(s);
            // Makes the compiler treat the writes to pos as seen; without it the copies could be
            // dropped, as nothing here reads them.
            benchmark::ClobberMemory();
        }
    // An item is one position: 50 iterations over 100 positions count as 5000 items.
    state.SetItemsProcessed(state.iterations() * BENCH_POSITION_COUNT);
}
BENCHMARK(BM_RestorePosition);

static void BM_EvaluateWithAttackMaps(benchmark::State& state) {
    setUp();
    for (auto _ : state)
        for (const Snapshot& s : snapshots) {
            restore(s);
            // The pawn table is not cleared between passes, so later passes run with whatever the
            // earlier ones left in it.
            benchmark::DoNotOptimize(evaluate(pos, pawns, 0, 0, s.whiteAttacks, s.blackAttacks));
        }
    state.SetItemsProcessed(state.iterations() * BENCH_POSITION_COUNT);
}
BENCHMARK(BM_EvaluateWithAttackMaps);

static void BM_AttackMapsBothColours(benchmark::State& state) {
    setUp();
    for (auto _ : state)
        for (const Snapshot& s : snapshots) {
            restore(s);
            // Both maps are taken after one restore, so an item here is a position with its two
            // maps.
            benchmark::DoNotOptimize(attackMap(pos, WHITE));
            benchmark::DoNotOptimize(attackMap(pos, BLACK));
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
            // One list serves all the positions, so its count goes back to zero before each
            // generation.
            list.count = 0;
            generateMoves(pos, list);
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
            // The moves belong to exactly this position, so restore must come first, and each move
            // must be taken back before the next is made.
            for (Move m : s.moves) {
                makeMove(pos, m);
                unmakeMove(pos);
            }
            // Summed over the iterations as they run, so the total is not multiplied by
            // state.iterations() afterwards. Two positions with 20 and 30 moves would add 50 in
            // each pass.
            pairs += static_cast<std::int64_t>(s.moves.size());
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(pairs);
}
BENCHMARK(BM_MakeUnmakeMove);

BENCHMARK_MAIN();
