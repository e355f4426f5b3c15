// The weakened search: the level table, mates in one, and no piece thrown away.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "search/search_setup.h"
#include "search/searcher.h"
#include "search/strength.h"
#include "support/engine_records.h"

namespace {

class StrengthTest : public EngineRecords {
protected:
    // The move the level chooses in the position, the searcher as a fresh game has it; the depth
    // keeps the top levels' budgets short.
    Move levelMove(int elo, const std::string& fen) {
        setUpSearch(engine, fen);
        engine.searcher.strength.elo = elo;
        SearchLimits limits;
        limits.depth = 8;
        return searchRun(engine.searcher, pos, limits, nullptr).move;
    }
};

// A higher level never searches less or chooses more loosely; every level looks at several lines.
TEST(StrengthLevels, RisingRatingsGiveMoreNodesAndANarrowerMargin) {
    Weakening below = weakeningFor(LEAST_ELO);
    for (int elo = LEAST_ELO; elo <= MOST_ELO; elo += 10) {
        SCOPED_TRACE(elo);
        const Weakening level = weakeningFor(elo);
        EXPECT_GE(level.nodes, below.nodes);
        EXPECT_LE(level.margin, below.margin);
        EXPECT_GE(level.lines, 2);
        below = level;
    }
    EXPECT_LT(weakeningFor(LEAST_ELO).nodes, weakeningFor(MOST_ELO).nodes);
    EXPECT_GT(weakeningFor(LEAST_ELO).margin, weakeningFor(MOST_ELO).margin);
}

TEST_F(StrengthTest, EveryLevelMatesInOneAndTakesAHangingQueen) {
    const struct {
        const char* fen;
        const char* move;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8"},                                 // back rank
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4"},        // fool's mate
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},  // scholar's mate
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5"},                                     // a free queen
    };
    for (const int elo : {LEAST_ELO, 1550, 1700, 1850, MOST_ELO}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(elo) + " " + c.fen);
            for (int run = 0; run < 4; ++run) EXPECT_EQ(moveToString(levelMove(elo, c.fen)), c.move);
        }
    }
}

// The node budget ends the search, and the levels still choose among several moves.
TEST_F(StrengthTest, TheLowestLevelKeepsToItsBudgetAndVariesItsMoves) {
    const std::string open = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    std::set<std::string> played;
    for (int run = 0; run < 20; ++run) {
        played.insert(moveToString(levelMove(LEAST_ELO, open)));
        EXPECT_LE(searchedNodes(ctx), weakeningFor(LEAST_ELO).nodes + 1);
    }
    EXPECT_GE(played.size(), 2u);
}

TEST_F(StrengthTest, ALevelKeepsToTheRootMovesItIsGiven) {
    setUpSearch(engine, "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    engine.searcher.strength.elo = LEAST_ELO;
    SearchLimits limits;
    limits.rootMoves.add(parseMove(pos, "e1d1"));
    limits.rootMoves.add(parseMove(pos, "e1f1"));
    for (int run = 0; run < 5; ++run) {
        const std::string move = moveToString(searchRun(engine.searcher, pos, limits, nullptr).move);
        EXPECT_TRUE(move == "e1d1" || move == "e1f1") << move;
    }
}

}  // namespace
