#include <gtest/gtest.h>

#include <limits>

#include "search/clock.h"
#include "search/search_setup.h"
#include "search/ttable_slots.h"
#include "support/engine_records.h"

namespace {

int searchRoot(SearchContext& ctx, Position& pos, int depth) {
    return alphaBeta(ctx, pos, FULL_WINDOW_LOW, INFINITE_SCORE, depth, 1, true);
}

const std::string MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

// A knight's walk out and back: four reversible moves that bring the position back.
const std::vector<std::string> KNIGHT_TOUR = {"g1f3", "g8f6", "f3g1", "f6g8"};
const std::string KNIGHTS = "rn1qkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 4";

}  // namespace

class Search : public EngineRecords {};

TEST_F(Search, MateInOneAtTheRoot) {
    setUpSearch(engine, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    for (int depth : {1, 2, 3}) {
        ttClear(tt);
        EXPECT_EQ(searchRoot(ctx, pos, depth), MATE - 1) << depth;
        EXPECT_EQ(moveToString(ttBestMove(tt, pos.hash)), "a1a8");
    }
}

TEST_F(Search, BeingMatedInOne) {
    // a single reply, and every reply is mated: with several replies the null-window search
    // of the later ones fails high at its edge, which the mate distance raises by one
    struct Case {
        const char* fen;
        int score;
    };
    const Case cases[] = {
        {"k7/2K5/8/8/8/8/8/1R6 b - - 0 1", -(MATE - 2)},
        {"k7/2K5/7p/8/7P/8/8/1R6 b - - 0 1", -(MATE - 3)},
    };
    for (const Case& c : cases) {
        for (int depth : {2, 3}) {
            setUpSearch(engine, c.fen);
            EXPECT_EQ(searchRoot(ctx, pos, depth), c.score) << c.fen << " depth " << depth;
        }
    }
}

TEST_F(Search, StalemateAndQuiescenceWithoutMoves) {
    setUpSearch(engine, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(searchRoot(ctx, pos, 1), 0);
    EXPECT_EQ(searchRoot(ctx, pos, 3), 0);
    // a node without captures in quiescence scores and stores its static evaluation
    ttClear(tt);
    const int e = evaluate(pos, ctx.pawns, FULL_WINDOW_LOW, INFINITE_SCORE, attackMap(pos, WHITE), attackMap(pos, BLACK));
    EXPECT_EQ(alphaBeta(ctx, pos, FULL_WINDOW_LOW, INFINITE_SCORE, -1, 5, true), e);
    Move move;
    EXPECT_EQ(ttProbe(tt, pos.hash, 0, -100, 100, move), e);
    EXPECT_EQ(ttRead(tt, static_cast<std::uint32_t>(pos.hash) % tt.count).flag, EXACT);
}

TEST_F(Search, RepetitionIsADrawFromPlyThree) {
    setUpSearch(engine, KNIGHTS);
    playMoves(pos, KNIGHT_TOUR);  // the position stood on the board four plies ago
    const int away = alphaBeta(ctx, pos, -30000, 30000, 1, 1, true);
    ttClear(tt);
    EXPECT_EQ(alphaBeta(ctx, pos, -30000, 30000, 1, 3, true), 0);
    EXPECT_EQ(alphaBeta(ctx, pos, -30000, 30000, 1, 4, true), 0);
    // nearer the root it takes two earlier occurrences
    ttClear(tt);
    EXPECT_NE(alphaBeta(ctx, pos, -30000, 30000, 1, 2, true), 0);
    EXPECT_NE(away, 0);
    playMoves(pos, KNIGHT_TOUR);
    ttClear(tt);
    EXPECT_EQ(alphaBeta(ctx, pos, -30000, 30000, 1, 2, true), 0);
    // the root itself is searched whatever its history
    ttClear(tt);
    EXPECT_NE(alphaBeta(ctx, pos, -30000, 30000, 1, 1, true), 0);
    // quiescence makes no draw test
    ttClear(tt);
    EXPECT_NE(alphaBeta(ctx, pos, -30000, 30000, 0, 3, true), 0);
}

TEST_F(Search, NegativeHalfmoveClockSeesNoRepetition) {
    // a set-up clock of -10 stands at -6 after the knights' walk: no stacked key is covered, so
    // the search is the one of the same position without a history
    setUpSearch(engine, "rn1qkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - -6 6");
    const int fresh = alphaBeta(ctx, pos, -30000, 30000, 3, 3, true);
    const std::uint64_t freshNodes = ctx.nodeCount;
    setUpSearch(engine, "rn1qkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - -10 4");
    playMoves(pos, KNIGHT_TOUR);
    ctx.nodeCount = 0;
    EXPECT_EQ(alphaBeta(ctx, pos, -30000, 30000, 3, 3, true), fresh);
    EXPECT_EQ(ctx.nodeCount, freshNodes);
    EXPECT_NE(fresh, 0);
}

TEST_F(Search, FiftyMoveRule) {
    setUpSearch(engine, "4k3/8/8/8/8/8/4P3/R3K3 w - - 101 80");
    EXPECT_EQ(alphaBeta(ctx, pos, -30000, 30000, 2, 3, true), 0);
    EXPECT_GT(alphaBeta(ctx, pos, -30000, 30000, 0, 3, true), 300);  // not in quiescence
    EXPECT_GT(searchRoot(ctx, pos, 1), 300);  // nor at the root, whose moves are always searched
    setUpSearch(engine, "4k3/8/8/8/8/8/4P3/R3K3 w - - 100 80");
    EXPECT_GT(alphaBeta(ctx, pos, -30000, 30000, 2, 3, true), 300);
    // a mate that passes the limit is mate
    setUpSearch(engine, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 100 80");
    for (int depth = 1; depth <= 4; ++depth) EXPECT_EQ(searchRoot(ctx, pos, depth), MATE - 1) << depth;
}

TEST_F(Search, HugeNullMoveReductionTriesNoNullMove) {
    // a reduction beyond every depth is no null move at all, however large the configured value
    const int savedR = ctx.params.R_null_move;
    std::uint64_t nodes[2];
    int scores[2];
    const int reductions[2] = {1000, std::numeric_limits<int>::max()};
    for (int k = 0; k < 2; ++k) {
        ctx.params.R_null_move = reductions[k];
        setUpSearch(engine, MIDDLEGAME);
        scores[k] = searchRoot(ctx, pos, 5);
        nodes[k] = ctx.nodeCount;
    }
    ctx.params.R_null_move = savedR;
    EXPECT_EQ(scores[1], scores[0]);
    EXPECT_EQ(nodes[1], nodes[0]);
}

TEST_F(Search, PlyLimitReturnsTheStaticEvaluation) {
    setUpSearch(engine, MIDDLEGAME);
    const std::uint64_t before = ctx.nodeCount;
    const int e = evaluate(pos, ctx.pawns, -500, 500, ALL_ONES, ALL_ONES);
    EXPECT_EQ(alphaBeta(ctx, pos, -500, 500, 4, 91, true), e);
    EXPECT_EQ(ctx.nodeCount, before + 1);
}

TEST_F(Search, IllegalPositionIsInvalid) {
    // white to move can take the black king: black's last move left it attacked
    setUpSearch(engine, "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1");
    EXPECT_EQ(alphaBeta(ctx, pos, -30000, 30000, 2, 3, true), INVALID);
}

TEST_F(Search, TableScoresAreUsedOnlyFromPlyThree) {
    setUpSearch(engine, MIDDLEGAME);
    ttStore(tt, pos.hash, 20, EXACT, 12345, NO_MOVE);
    EXPECT_EQ(alphaBeta(ctx, pos, -30000, 30000, 2, 3, true), 12345);
    EXPECT_NE(alphaBeta(ctx, pos, -30000, 30000, 2, 2, true), 12345);
    ttClear(tt);
    ttStore(tt, pos.hash, 20, EXACT, 12345, NO_MOVE);
    EXPECT_NE(searchRoot(ctx, pos, 2), 12345);
}

TEST_F(Search, SearchLeavesThePositionAsItWas) {
    setUpSearch(engine, MIDDLEGAME);
    const PositionSnapshot before = PositionSnapshot::take(pos);
    searchRoot(ctx, pos, 4);
    EXPECT_EQ(PositionSnapshot::take(pos), before);
    EXPECT_NE(ttBestMove(tt, pos.hash), NO_MOVE);
    EXPECT_NE(parseMove(pos, moveToString(ttBestMove(tt, pos.hash))), NO_MOVE);
}

TEST_F(Search, IdenticalSearchesVisitIdenticalNodes) {
    std::uint64_t counts[2];
    int scores[2];
    for (int run = 0; run < 2; ++run) {
        setUpSearch(engine, MIDDLEGAME);
        scores[run] = searchRoot(ctx, pos, 5);
        counts[run] = ctx.nodeCount;
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_GT(counts[0], 1000u);
}

TEST_F(Search, StopFlagEndsTheSearch) {
    setUpSearch(engine, MIDDLEGAME);
    ctx.searchInBackground = true;
    ctx.stopSearch = true;
    EXPECT_EQ(searchRoot(ctx, pos, 6), 0);
    EXPECT_EQ(ctx.nodeCount, 0u);
    ctx.searchInBackground = false;
    // in the foreground the flag alone does not stop the first iteration
    ctx.currentIteration = 1;
    searchRoot(ctx, pos, 3);
    EXPECT_GT(ctx.nodeCount, 100u);
    ctx.stopSearch = false;
}

TEST_F(Search, ForegroundClockEndsLaterIterations) {
    setUpSearch(engine, MIDDLEGAME);
    ctx.searchDeadline = nowSeconds() - 1;
    ctx.currentIteration = 2;
    ctx.timeCheckCountdown = 1;
    EXPECT_EQ(searchRoot(ctx, pos, 6), 0);
    EXPECT_TRUE(ctx.stopSearch);
    EXPECT_EQ(ctx.nodeCount, 0u);
    EXPECT_EQ(ctx.timeCheckCountdown, 10000);
    // the clock is read once every 10000 nodes
    ctx.stopSearch = false;
    ctx.nodeCount = 0;
    ctx.timeCheckCountdown = 500;
    searchRoot(ctx, pos, 8);
    EXPECT_TRUE(ctx.stopSearch);
    EXPECT_EQ(ctx.nodeCount, 499u);
    ctx.stopSearch = false;
    ctx.currentIteration = 0;
}

TEST_F(Search, DeepeningVisitsAFixedNumberOfNodes) {
    // Iterations 1 to 6 over the full window from empty tables. The node counts are the
    // fingerprint of every pruning rule, extension and ordering key together: a reordered
    // condition or a window off by one changes them. They were reproduced by a separately
    // written search of the same rules.
    struct Case {
        const char* fen;
        std::uint64_t nodes;
        int score;
    };
    const Case cases[] = {
        {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", 101360, 106},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 96069, -15},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 47549, 16},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 67121, -539},
    };
    for (const Case& c : cases) {
        setUpSearch(engine, c.fen);
        int score = 0;
        for (int depth = 1; depth <= 6; ++depth) score = searchRoot(ctx, pos, depth);
        EXPECT_EQ(ctx.nodeCount, c.nodes) << c.fen;
        EXPECT_EQ(score, c.score) << c.fen;
    }
}
