#include <gtest/gtest.h>

#include "search/search_setup.h"
#include "search/techniques.h"
#include "support/engine_records.h"

namespace {

int searchRoot(SearchContext& ctx, Position& pos, int depth) {
    return alphaBeta(ctx, pos, FULL_WINDOW_LOW, INFINITE_SCORE, depth, 1, true);
}

// Deepening from iteration 1 to the depth, as the drivers do; the last iteration's score.
int deepen(SearchContext& ctx, Position& pos, int depth) {
    int score = 0;
    for (int d = 1; d <= depth; ++d) score = searchRoot(ctx, pos, d);
    return score;
}

}  // namespace

class StrongSearch : public EngineRecords {
protected:
    StrongSearch() { ctx.params.techniques = strongTechniques(); }
};

TEST_F(StrongSearch, MatesStalematesAndDrawsScoreAsInTheEnginesOwnSearch) {
    struct Case {
        const char* fen;
        int depth;
        int score;
        const char* move;  // the best move, where one is asked for
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 6, MATE - 1, "a1a8"},
        {"k7/2K5/8/8/8/8/8/1R6 b - - 0 1", 4, -(MATE - 2), nullptr},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 4, 0, nullptr},
    };
    for (const Case& c : cases) {
        setUpSearch(engine, c.fen);
        EXPECT_EQ(deepen(ctx, pos, c.depth), c.score) << c.fen;
        if (c.move != nullptr) {
            EXPECT_EQ(moveToString(ttBestMove(tt, pos.hash)), c.move) << c.fen;
        }
    }
}

TEST_F(StrongSearch, WinsTheQueenByAFork) {
    // the check comes first, then the queen; the quiet knight move that attacks the queen alone
    // lets it go
    setUpSearch(engine, "4k3/pq6/8/8/4N3/8/P7/4K3 w - - 0 1");
    EXPECT_GT(deepen(ctx, pos, 8), 300);
    EXPECT_EQ(moveToString(ttBestMove(tt, pos.hash)), "e4d6");
}

TEST_F(StrongSearch, LeavesThePositionAsItWasAndRepeatsItsTree) {
    const std::string fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
    std::uint64_t counts[2];
    for (std::uint64_t& count : counts) {
        setUpSearch(engine, fen);
        const PositionSnapshot before = PositionSnapshot::take(pos);
        deepen(ctx, pos, 8);
        count = ctx.nodeCount;
        EXPECT_EQ(PositionSnapshot::take(pos), before);
    }
    EXPECT_EQ(counts[0], counts[1]);
}

TEST_F(StrongSearch, DeepeningVisitsItsOwnFixedNumberOfNodes) {
    // The stronger search's fingerprint on the positions whose counts the engine's own search
    // has in Search.DeepeningVisitsAFixedNumberOfNodes: iterations 1 to 6 from empty tables.
    struct Case {
        const char* fen;
        std::uint64_t nodes;
        int score;
    };
    const Case cases[] = {
        {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", 12352, 59},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 12549, -32},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 10140, 14},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 7412, -418},
    };
    for (const Case& c : cases) {
        setUpSearch(engine, c.fen);
        const int score = deepen(ctx, pos, 6);
        EXPECT_EQ(ctx.nodeCount, c.nodes) << c.fen;
        EXPECT_EQ(score, c.score) << c.fen;
    }
}
