// Searches on separate records share nothing: two run at once on two threads exactly as each
// runs alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/xboard/protocol.h"
#include "search/search.h"
#include "search/think.h"
#include "search/ttable.h"

namespace {

// One searcher's own records: its position, its transposition table, its context.
struct Searcher {
    explicit Searcher(const std::string& fen) {
        EXPECT_TRUE(setBoardFromFEN(pos, fen)) << fen;
        ttAllocate(tt, 1);
        allocatePawnHash(ctx.pawns, 65536);
    }
    Position pos;
    TranspositionTable tt;
    SearchContext ctx{tt};
};

struct Outcome {
    std::uint64_t nodes;
    DeepeningResult result;
    std::uint64_t key;
};

constexpr int ITERATIONS = 6;

// A background-style deepening: no clock, so the node count depends on the records alone.
Outcome search(const std::string& fen) {
    Searcher s(fen);
    const DeepeningResult result = deepen(s.ctx, s.pos, Deepening{true, ITERATIONS}, 0.0);
    return {s.ctx.nodeCount, result, s.pos.hash};
}

const std::string MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
const std::string TACTICS = "r1b2rk1/1p3pp1/p5Pp/2bpPp1Q/3N4/1Pq1B1R1/2P4P/3R2K1 w - -";

}  // namespace

TEST(TwoSearches, OnTwoThreadsEachVisitsExactlyTheNodesItVisitsAlone) {
    buildProcessTables();
    const Outcome aloneFirst = search(MIDDLEGAME);
    const Outcome aloneSecond = search(TACTICS);
    ASSERT_NE(aloneFirst.nodes, aloneSecond.nodes);  // different searches, or the test shows nothing

    Outcome first{}, second{};
    std::thread a([&] { first = search(MIDDLEGAME); });
    std::thread b([&] { second = search(TACTICS); });
    a.join();
    b.join();

    EXPECT_EQ(first.nodes, aloneFirst.nodes);
    EXPECT_EQ(second.nodes, aloneSecond.nodes);
    EXPECT_EQ(first.result.lastScore, aloneFirst.result.lastScore);
    EXPECT_EQ(second.result.lastScore, aloneSecond.result.lastScore);
    EXPECT_EQ(first.result.bestMove, aloneFirst.result.bestMove);
    EXPECT_EQ(second.result.bestMove, aloneSecond.result.bestMove);
    EXPECT_EQ(first.key, aloneFirst.key);  // each position left as it was set up
    EXPECT_EQ(second.key, aloneSecond.key);
}
