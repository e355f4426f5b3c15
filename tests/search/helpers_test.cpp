// Searches on several threads: the helpers share the table, the result is one legal move, and
// a stop ends every thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "search/helpers.h"
#include "search/search_setup.h"
#include "search/think.h"
#include "support/engine_records.h"

namespace {

class Helpers : public EngineRecords {
protected:
    // a table the helpers do not fill within these searches, so that the root's entry stays
    void SetUp() override { ttAllocate(tt, 16); }
    // A background deepening to that depth on `threads` threads, from empty tables.
    DeepeningResult searchOn(int threads, const std::string& fen, int depth) {
        setUpSearch(engine, fen);
        setSearchThreads(engine.searcher, threads);
        return deepen(ctx, pos, Deepening{true, depth}, 0.0);
    }
    bool isLegalHere(Move m) { return findLegalMove(pos, m) != NO_MOVE; }
};

struct Case {
    const char* fen;
    int depth;
    int mateIn;  // moves to the mate one thread finds, 0 for none
};

const Case cases[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4, 1},                                  // back rank
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 5, 1},     // f7
    {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 6, 1},                                          // queen and king
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", 8, 0},
};

}  // namespace

// Four threads find the mates one thread finds, with the same score, and always a legal move;
// the table left behind gives a legal principal variation.
TEST_F(Helpers, FourThreadsFindALegalMoveAndTheMatesOneThreadFinds) {
    for (const Case& c : cases) {
        const DeepeningResult one = searchOn(1, c.fen, c.depth);
        const DeepeningResult four = searchOn(4, c.fen, c.depth);
        EXPECT_TRUE(isLegalHere(four.bestMove)) << c.fen;
        EXPECT_EQ(mateInMoves(one.lastScore), c.mateIn) << c.fen;
        EXPECT_EQ(mateInMoves(four.lastScore), c.mateIn) << c.fen;
        readPrincipalVariation(ctx, pos, 20);
        EXPECT_GT(ctx.principalVariationLength, 0) << c.fen;
        EXPECT_EQ(engine.searcher.helpers.helpers.size(), 3u);
        for (const auto& helper : engine.searcher.helpers.helpers) EXPECT_FALSE(helper->searching);
    }
}

// The helpers count their nodes beside the main search; going back to one thread searches
// exactly as a context that never had helpers.
TEST_F(Helpers, BackOnOneThreadTheSearchIsExactlyTheSingleOne) {
    const std::string fen = cases[3].fen;
    searchOn(4, fen, 6);
    EXPECT_GT(searchedNodes(ctx), ctx.nodeCount);
    const DeepeningResult again = searchOn(1, fen, 6);
    const std::uint64_t nodes = ctx.nodeCount;
    EXPECT_EQ(searchedNodes(ctx), nodes);

    TranspositionTable aloneTable;
    ttAllocate(aloneTable, 16);
    SearchContext alone(aloneTable);
    allocatePawnHash(alone.pawns, ctx.pawns.count);
    Position alonePos;
    ASSERT_TRUE(setBoardFromFEN(alonePos, fen));
    const DeepeningResult single = deepen(alone, alonePos, Deepening{true, 6}, 0.0);
    EXPECT_EQ(alone.nodeCount, nodes);
    EXPECT_EQ(single.bestMove, again.bestMove);
    EXPECT_EQ(single.lastScore, again.lastScore);
}

// A child another thread works on is searched after its brothers, never left out: with every
// child of the root marked busy, a lone search with the busy table still finds the mate that
// shows only from the depths that defer, and plays its first move.
TEST_F(Helpers, ChildrenOtherThreadsWorkOnAreSearchedLastNotLeftOut) {
    struct Mate {
        const char* fen;
        int mateIn;
        const char* move;
    };
    const Mate mates[] = {
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 2, nullptr},  // rook and king, either king move
        {"k7/8/8/3K4/8/8/8/7R w - - 0 1", 4, nullptr},  // found only by depths that defer
        {"6k1/5ppp/8/8/8/8/1Q3PPP/3R2K1 w - - 0 1", 1, "d1d8"},
    };
    for (const Mate& c : mates) {
        TranspositionTable aloneTable;
        ttAllocate(aloneTable, 1);
        SearchContext alone(aloneTable);
        allocatePawnHash(alone.pawns, 65536);
        Position alonePos;
        ASSERT_TRUE(setBoardFromFEN(alonePos, c.fen));
        const auto busy = std::make_unique<BusyNodes>();
        MoveList moves;
        legalMoves(alonePos, moves);
        for (std::uint32_t i = 0; i < moves.count; ++i) {
            const std::uint64_t key = keyAfter(alonePos, moves.moves[i]);
            busy->keys[key & (BusyNodes::SIZE - 1)] = key;
        }
        alone.busyNodes = busy.get();
        const DeepeningResult result = deepen(alone, alonePos, Deepening{true, 2 * c.mateIn + 3}, 0.0);
        EXPECT_EQ(mateInMoves(result.lastScore), c.mateIn) << c.fen;
        ASSERT_NE(findLegalMove(alonePos, result.bestMove), NO_MOVE) << c.fen;
        if (c.move != nullptr) {
            EXPECT_EQ(moveToString(result.bestMove), c.move) << c.fen;
        }
    }
}

// A helper widens a window its score falls out of in steps: where the score leaps from one
// iteration to the next (a mate coming into sight) as where it holds, a helper's deepening alone
// still ends with the score and move of the main search's, which re-searches the full window.
TEST_F(Helpers, AHelperScoresIterationsAsFarOutOfItsWindowAsTheMainSearch) {
    const struct {
        const char* fen;
        int depth;
    } leaps[] = {
        {cases[0].fen, 4},                          // a mate in one, from a pawn up
        {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", 6},      // a mate from a queen up
        {"4k3/8/8/8/8/2n5/8/R3K2R b KQ - 0 1", 5},  // two rooks against a knight: a score that holds
    };
    for (const auto& c : leaps) {
        SCOPED_TRACE(c.fen);
        Deepening plan{true, c.depth};
        setUpSearch(engine, c.fen);
        const DeepeningResult lone = deepen(ctx, pos, plan, 0.0);

        setUpSearch(engine, c.fen);
        std::atomic<bool> leaderStop{false};
        HelperReport report;
        report.index = 1;
        report.leaderStop = &leaderStop;
        report.leaderLastIteration = c.depth;
        plan.helper = &report;
        const DeepeningResult helper = deepen(ctx, pos, plan, 0.0);
        EXPECT_EQ(helper.lastScore, lone.lastScore);
        EXPECT_EQ(helper.bestMove, lone.bestMove);
        EXPECT_TRUE(leaderStop);  // it completed its last iteration
    }
}

// An analysis on eight threads stops as soon as it is asked to, every helper joined.
TEST_F(Helpers, StopEndsEveryThreadOfAnAnalysis) {
    setUpSearch(engine, cases[3].fen);
    setSearchThreads(engine.searcher, 8);
    searchStart(engine.searcher, pos, untilStopped(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(searchRunning(engine.searcher));
    searchStop(engine.searcher);
    EXPECT_FALSE(searchRunning(engine.searcher));
    ASSERT_EQ(engine.searcher.helpers.helpers.size(), 7u);
    for (const auto& helper : engine.searcher.helpers.helpers) EXPECT_FALSE(helper->searching);
    EXPECT_GT(helperNodes(engine.searcher.helpers), 0u);
}

// Fewer threads leave no helper of the last search counted as started: a stop raised at once,
// before the next search has started its helpers (an interface's "exit" right after "cores"
// restarted the analysis), reached helpers no longer there.
TEST_F(Helpers, FewerThreadsLeaveTheLastSearchsHelpersUncounted) {
    searchOn(4, cases[3].fen, 4);
    ASSERT_EQ(engine.searcher.helpers.started, 3u);
    setSearchThreads(engine.searcher, 2);
    std::atomic<bool> mainStop{false};
    raiseSearchStops(engine.searcher.helpers, mainStop);
    EXPECT_TRUE(mainStop);
    EXPECT_EQ(helperNodes(engine.searcher.helpers), 0u);
    EXPECT_EQ(engine.searcher.helpers.helpers.size(), 1u);
}

// The benchmark searches on one thread whatever the setting: its node count is the fingerprint.
TEST_F(Helpers, BenchSearchesOnOneThread) {
    setUpSearch(engine, cases[3].fen);
    setSearchThreads(engine.searcher, 4);
    searchStart(engine.searcher, pos, benchmarkSearch(), nullptr);
    searchWait(engine.searcher);
    EXPECT_EQ(searchedNodes(ctx), ctx.nodeCount);
    EXPECT_EQ(engine.searcher.helpers.started, 0u);
}
