/*
 * Runs chooseMove on fixed positions with an expired clock and checks the printed lines, the
 * chosen move and the resignation count. The settings, clocks and xboard state live in the engine
 * records, so the fixture sets them before a test and puts back what tests change. Each test calls
 * setUpSearch first, then thinks one or more times on that position. The later tests skip the
 * search: they plant moves in the transposition table and check the variation read back and its
 * text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "search/clock.h"
#include "support/engine_process.h"
#include "search/search_setup.h"
#include "search/think.h"
#include "frontend/xboard/engineturn.h"
#include "frontend/xboard/thinking.h"
#include "support/engine_records.h"

namespace {

// Thinking as white with no time left: iteration 1 completes, 2 and 3 stop at their first
// clock reading.
class ThinkTest : public EngineRecords {
protected:
    void SetUp() override {
        // The allocation comes out 0.1 below the fixed time per move, so 0 gives the -0.1 that
        // ExpiredClockStillGivesALegalMove expects.
        clocks.whiteClock = newClock(FIXED_PER_MOVE, 0, 0, 0);
        clocks.blackClock = newClock(FIXED_PER_MOVE, 0, 0, 0);
        xboard.engineColor = WHITE;
        engine.game.movesOutOfBook = 50;
        xboard.lowScoreCount = 0;
        xboard.resigned = false;
        xboard.postThinking = false;
        xboard.icsMode = false;
        engine.settings.values[RESIGN] = -950;
        engine.settings.values[RESIGN_COUNT] = 3;
    }
    void TearDown() override {
        xboard.resigned = false;
        xboard.postThinking = false;
        xboard.lowScoreCount = 0;
        engine.settings.values[RESIGN] = -950;
    }
    // Returns what one think printed, split into lines; the move goes out through the pointer only
    // when a test asks for it.
    std::vector<std::string> thinkLines(Move* chosen = nullptr) {
        testing::internal::CaptureStdout();
        const Move m = chooseMove(xboard);
        if (chosen) *chosen = m;
        return splitLines(testing::internal::GetCapturedStdout());
    }
};

bool isLegal(Position& pos, Move m) { return findLegalMove(pos, m) != NO_MOVE; }

// White has two legal moves, Kd1 and Kf1, and is mated after either, so the move is not forced and
// the score is far below -950.
const std::string LOST = "4k3/8/8/8/8/8/q6r/4K3 w - - 0 1";
const std::string MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";
const std::string KNIGHTS = "rn1qkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 4";

// Table entries that lead the knights out and back for ever.
void storeKnightCycle(TranspositionTable& tt, Position& pos) {
    for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
        const Move m = parseMove(pos, text);
        // Each entry is stored under the hash of the position before its move. After the fourth
        // move the knights are home with white to move, so the last entry leads back to the first.
        ttStore(tt, pos.hash, 1, EXACT, 0, m);
        makeMove(pos, m);
    }
    for (int i = 0; i < 4; ++i) unmakeMove(pos);
}

}  // namespace

TEST_F(ThinkTest, ForcedMoveComesAtOnceAndSilently) {
    // The only legal move is Ka7, since b7 and b8 are covered; not even the allocation line is
    // printed, yet the move still counts as out of book.
    setUpSearch(engine, "k7/2K5/8/8/8/8/8/1R6 b - - 0 1");
    xboard.engineColor = BLACK;
    Move chosen = NO_MOVE;
    EXPECT_TRUE(thinkLines(&chosen).empty());
    EXPECT_EQ(moveToString(chosen), "a8a7");
    EXPECT_EQ(engine.game.movesOutOfBook, 51);
}

TEST_F(ThinkTest, ExpiredClockStillGivesALegalMove) {
    setUpSearch(engine, MIDDLEGAME);
    const PositionSnapshot before = PositionSnapshot::take(pos);
    Move chosen = NO_MOVE;
    const auto lines = thinkLines(&chosen);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Time allocated: -0.1");
    EXPECT_TRUE(isLegal(pos, chosen));
    EXPECT_EQ(PositionSnapshot::take(pos), before);
}

TEST_F(ThinkTest, StopRaisedBeforeTheDeepeningIsCleared) {
    setUpSearch(engine, MIDDLEGAME);
    xboard.postThinking = true;
    ctx.stopSearch = true;
    Move chosen = NO_MOVE;
    const auto lines = thinkLines(&chosen);
    ASSERT_GE(lines.size(), 3u);
    // A stop flag left standing would end iteration 1 before it could print its line.
    EXPECT_EQ(lines[1].rfind("1 ", 0), 0u) << lines[1];  // iteration 1 was completed and used
    EXPECT_TRUE(isLegal(pos, chosen));
}

TEST_F(ThinkTest, NoLegalMoveGivesNoMove) {
    // Stalemate: the queen covers g1, g2 and h2 without giving check, hence the score 0.
    setUpSearch(engine, "7k/8/8/8/8/8/5q2/7K w - - 0 1");
    // Starts as something other than NO_MOVE, so the check proves that the result was written.
    Move chosen = 1;
    const auto lines = thinkLines(&chosen);
    EXPECT_EQ(chosen, NO_MOVE);
    EXPECT_EQ(lines.back(), "0");
}

TEST_F(ThinkTest, ResignsAfterEnoughLowScores) {
    setUpSearch(engine, LOST);
    const PositionSnapshot before = PositionSnapshot::take(pos);
    auto lines = thinkLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LT(std::stoi(lines[1]), -950);
    EXPECT_EQ(lines[2], "1 3");
    EXPECT_EQ(thinkLines().back(), "2 3");
    EXPECT_FALSE(xboard.resigned);
    // The count carries over between thinks: the third low score reaches the limit of 3, and
    // "resign" is printed before the count line.
    lines = thinkLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "resign");
    EXPECT_EQ(lines[3], "3 3");
    EXPECT_TRUE(xboard.resigned);
    EXPECT_EQ(PositionSnapshot::take(pos), before);
}

TEST_F(ThinkTest, ScoreAboveTheThresholdResetsTheCount) {
    setUpSearch(engine, LOST);
    thinkLines();
    thinkLines();
    EXPECT_EQ(xboard.lowScoreCount, 2);
    // Even a mated score lies above this threshold, so the third think clears the count instead of
    // resigning.
    engine.settings.values[RESIGN] = -2000000;
    const auto lines = thinkLines();
    EXPECT_EQ(lines.size(), 2u);  // no count line
    EXPECT_EQ(xboard.lowScoreCount, 0);
}

TEST_F(ThinkTest, ThinkingLinesOfRisingDepth) {
    setUpSearch(engine, MIDDLEGAME);
    xboard.postThinking = true;
    const auto lines = thinkLines();
    ASSERT_GE(lines.size(), 3u);
    std::istringstream first(lines[1]);
    int depth, score, centiseconds;
    unsigned long long nodes;
    std::string move;
    first >> depth >> score >> centiseconds >> nodes;
    EXPECT_EQ(depth, 1);
    EXPECT_GT(nodes, 0u);
    EXPECT_GE(centiseconds, 0);
    int pvLength = 0;
    while (first >> move) {
        // Each move is parsed in the position the earlier ones lead to, so it has to be made
        // before the next is read.
        EXPECT_NE(parseMove(pos, move), NO_MOVE) << lines[1];
        makeMove(pos, parseMove(pos, move));
        ++pvLength;
    }
    for (int i = 0; i < pvLength; ++i) unmakeMove(pos);
    EXPECT_GE(pvLength, 1);
    EXPECT_LE(pvLength, 6);
}

class PrintPV : public EngineRecords {
protected:
    // The variation readPrincipalVariation reads up to n moves deep, as a thinking line shows it.
    std::string variation(int n) {
        readPrincipalVariation(ctx, pos, n);
        std::string line;
        appendVariation(line, ctx.principalVariation.data(), ctx.principalVariationLength, pos);
        return line;
    }
};

TEST_F(PrintPV, FollowsTheTableUpToItsLimit) {
    setUpSearch(engine, KNIGHTS);
    storeKnightCycle(tt, pos);
    const PositionSnapshot before = PositionSnapshot::take(pos);
    EXPECT_EQ(variation(6), "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 ");
    const std::string longest = variation(35);
    // A space follows every move, so the spaces count the moves. The cycle has no end of its own;
    // the reading stops at 20 although 35 were asked for.
    EXPECT_EQ(std::count(longest.begin(), longest.end(), ' '), 20);
    EXPECT_EQ(PositionSnapshot::take(pos), before);
    EXPECT_EQ(variation(0), "");
}

TEST_F(PrintPV, ThinkingAndTellothersLines) {
    setUpSearch(engine, KNIGHTS);
    storeKnightCycle(tt, pos);
    const std::string pv = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 ";
    readPrincipalVariation(ctx, pos, 12);
    IterationReport report{7, 35, 456789, 1.235, ctx.principalVariation.data(), ctx.principalVariationLength};
    // 1.235 seconds are shown as 123 whole centiseconds, the rest cut off.
    EXPECT_EQ(thinkingLine(report, 35, false, pos), "7 35 123 456789 " + pv);
    // The score shown is the argument, -35, not the 35 in the report; the flag turns the
    // separators between the numbers into tabs.
    EXPECT_EQ(thinkingLine(report, -35, true, pos), "7\t-35\t123\t456789\t" + pv);
    report.seconds = 1.5;
    EXPECT_EQ(tellothersLine(report, 35, pos), "tellothers Depth: 7  Score: 35  Time taken: 1.5  PV: " + pv);
}
