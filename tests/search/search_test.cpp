#include <gtest/gtest.h>

#include <limits>

#include "search/clock.h"
#include "search/search_setup.h"

namespace {

int searchRoot(int depth) { return alphaBeta(FULL_WINDOW_LOW, INFINITE_SCORE, depth, 1, true); }

const std::string MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

// A knight's walk out and back: four reversible moves that bring the position back.
const std::vector<std::string> KNIGHT_TOUR = {"g1f3", "g8f6", "f3g1", "f6g8"};
const std::string KNIGHTS = "rn1qkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 4";

}  // namespace

TEST(Search, MateInOneAtTheRoot) {
    setUpSearch("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    for (int depth : {1, 2, 3}) {
        ttClear();
        EXPECT_EQ(searchRoot(depth), MATE - 1) << depth;
        EXPECT_EQ(moveToString(ttBestMove()), "a1a8");
    }
}

TEST(Search, BeingMatedInOne) {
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
            setUpSearch(c.fen);
            EXPECT_EQ(searchRoot(depth), c.score) << c.fen << " depth " << depth;
        }
    }
}

TEST(Search, StalemateAndQuiescenceWithoutMoves) {
    setUpSearch("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(searchRoot(1), 0);
    EXPECT_EQ(searchRoot(3), 0);
    // a node without captures in quiescence scores and stores its static evaluation
    ttClear();
    const int e = evaluate(FULL_WINDOW_LOW, INFINITE_SCORE, attackMap(WHITE), attackMap(BLACK));
    EXPECT_EQ(alphaBeta(FULL_WINDOW_LOW, INFINITE_SCORE, -1, 5, true), e);
    Move move;
    EXPECT_EQ(ttProbe(0, -100, 100, move), e);
    EXPECT_EQ(TTable[static_cast<std::uint32_t>(hash) % ttEntryCount].flag, EXACT);
}

TEST(Search, RepetitionIsADrawFromPlyThree) {
    setUpSearch(KNIGHTS);
    playMoves(KNIGHT_TOUR);  // the position stood on the board four plies ago
    const int away = alphaBeta(-30000, 30000, 1, 1, true);
    ttClear();
    EXPECT_EQ(alphaBeta(-30000, 30000, 1, 3, true), 0);
    EXPECT_EQ(alphaBeta(-30000, 30000, 1, 4, true), 0);
    // nearer the root it takes two earlier occurrences
    ttClear();
    EXPECT_NE(alphaBeta(-30000, 30000, 1, 2, true), 0);
    EXPECT_NE(away, 0);
    playMoves(KNIGHT_TOUR);
    ttClear();
    EXPECT_EQ(alphaBeta(-30000, 30000, 1, 1, true), 0);
    EXPECT_EQ(alphaBeta(-30000, 30000, 1, 2, true), 0);
    // quiescence makes no draw test
    ttClear();
    EXPECT_NE(alphaBeta(-30000, 30000, 0, 3, true), 0);
}

TEST(Search, NegativeHalfmoveClockSeesNoRepetition) {
    // a set-up clock of -10 stands at -6 after the knights' walk: no stacked key is covered, so
    // the search is the one of the same position without a history
    setUpSearch("rn1qkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - -6 6");
    const int fresh = alphaBeta(-30000, 30000, 3, 3, true);
    const std::uint64_t freshNodes = nodeCount;
    setUpSearch("rn1qkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - -10 4");
    playMoves(KNIGHT_TOUR);
    nodeCount = 0;
    EXPECT_EQ(alphaBeta(-30000, 30000, 3, 3, true), fresh);
    EXPECT_EQ(nodeCount, freshNodes);
    EXPECT_NE(fresh, 0);
}

TEST(Search, FiftyMoveRule) {
    setUpSearch("4k3/8/8/8/8/8/4P3/R3K3 w - - 101 80");
    EXPECT_EQ(alphaBeta(-30000, 30000, 2, 3, true), 0);
    EXPECT_EQ(searchRoot(1), 0);
    EXPECT_GT(alphaBeta(-30000, 30000, 0, 3, true), 300);  // not in quiescence
    setUpSearch("4k3/8/8/8/8/8/4P3/R3K3 w - - 100 80");
    EXPECT_GT(alphaBeta(-30000, 30000, 2, 3, true), 300);
}

TEST(Search, HugeNullMoveReductionTriesNoNullMove) {
    // a reduction beyond every depth is no null move at all, however large the configured value
    const int savedR = R_null_move;
    std::uint64_t nodes[2];
    int scores[2];
    const int reductions[2] = {1000, std::numeric_limits<int>::max()};
    for (int k = 0; k < 2; ++k) {
        R_null_move = reductions[k];
        setUpSearch(MIDDLEGAME);
        scores[k] = searchRoot(5);
        nodes[k] = nodeCount;
    }
    R_null_move = savedR;
    EXPECT_EQ(scores[1], scores[0]);
    EXPECT_EQ(nodes[1], nodes[0]);
}

TEST(Search, PlyLimitReturnsTheStaticEvaluation) {
    setUpSearch(MIDDLEGAME);
    const std::uint64_t before = nodeCount;
    const int e = evaluate(-500, 500, ALL_ONES, ALL_ONES);
    EXPECT_EQ(alphaBeta(-500, 500, 4, 91, true), e);
    EXPECT_EQ(nodeCount, before + 1);
}

TEST(Search, IllegalPositionIsInvalid) {
    // white to move can take the black king: black's last move left it attacked
    setUpSearch("4k3/8/8/8/8/8/4R3/4K3 w - - 0 1");
    EXPECT_EQ(alphaBeta(-30000, 30000, 2, 3, true), INVALID);
}

TEST(Search, TableScoresAreUsedOnlyFromPlyThree) {
    setUpSearch(MIDDLEGAME);
    ttStore(20, EXACT, 12345, NO_MOVE);
    EXPECT_EQ(alphaBeta(-30000, 30000, 2, 3, true), 12345);
    EXPECT_NE(alphaBeta(-30000, 30000, 2, 2, true), 12345);
    ttClear();
    ttStore(20, EXACT, 12345, NO_MOVE);
    EXPECT_NE(searchRoot(2), 12345);
}

TEST(Search, SearchLeavesThePositionAsItWas) {
    setUpSearch(MIDDLEGAME);
    const PositionSnapshot before = PositionSnapshot::take();
    searchRoot(4);
    EXPECT_EQ(PositionSnapshot::take(), before);
    EXPECT_NE(ttBestMove(), NO_MOVE);
    EXPECT_NE(parseMove(moveToString(ttBestMove())), NO_MOVE);
}

TEST(Search, IdenticalSearchesVisitIdenticalNodes) {
    std::uint64_t counts[2];
    int scores[2];
    for (int run = 0; run < 2; ++run) {
        setUpSearch(MIDDLEGAME);
        scores[run] = searchRoot(5);
        counts[run] = nodeCount;
    }
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_GT(counts[0], 1000u);
}

TEST(Search, StopFlagEndsTheSearch) {
    setUpSearch(MIDDLEGAME);
    searchInBackground = true;
    stopSearch = true;
    EXPECT_EQ(searchRoot(6), 0);
    EXPECT_EQ(nodeCount, 0u);
    searchInBackground = false;
    // in the foreground the flag alone does not stop the first iteration
    currentIteration = 1;
    searchRoot(3);
    EXPECT_GT(nodeCount, 100u);
    stopSearch = false;
}

TEST(Search, ForegroundClockEndsLaterIterations) {
    setUpSearch(MIDDLEGAME);
    searchDeadline = nowSeconds() - 1;
    currentIteration = 2;
    timeCheckCountdown = 1;
    EXPECT_EQ(searchRoot(6), 0);
    EXPECT_TRUE(stopSearch);
    EXPECT_EQ(nodeCount, 0u);
    EXPECT_EQ(timeCheckCountdown, 10000);
    // the clock is read once every 10000 nodes
    stopSearch = false;
    nodeCount = 0;
    timeCheckCountdown = 500;
    searchRoot(8);
    EXPECT_TRUE(stopSearch);
    EXPECT_EQ(nodeCount, 499u);
    stopSearch = false;
    currentIteration = 0;
}

TEST(Search, DeepeningVisitsAFixedNumberOfNodes) {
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
        setUpSearch(c.fen);
        int score = 0;
        for (int depth = 1; depth <= 6; ++depth) score = searchRoot(depth);
        EXPECT_EQ(nodeCount, c.nodes) << c.fen;
        EXPECT_EQ(score, c.score) << c.fen;
    }
}
