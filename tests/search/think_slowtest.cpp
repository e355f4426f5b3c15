#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "search/clock.h"
#include "search/search_setup.h"
#include "search/think.h"
#include "frontend/xboard/engineturn.h"
#include "support/engine_records.h"

// One move wins the queen, every other loses the pawn: the shallow test of all root moves
// finds it easy and halves the time (about 1.5 seconds of thinking here).
class ThinkSlow : public EngineRecords {};

TEST_F(ThinkSlow, EasyMoveUsesLessTime) {
    setUpSearch(engine, "6k1/8/8/4q3/3P4/8/8/6K1 w - - 0 1");
    clocks.whiteClock = newClock(FIXED_PER_MOVE, 0, 3, 3);
    clocks.blackClock = newClock(FIXED_PER_MOVE, 0, 3, 3);
    xboard.engineColor = WHITE;
    engine.game.movesOutOfBook = 50;
    xboard.postThinking = false;
    testing::internal::CaptureStdout();
    const double start = nowSeconds();
    const Move chosen = chooseMove(xboard);
    const double took = nowSeconds() - start;
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Time allocated: 2.9");
    EXPECT_EQ(lines[1], "(easy move, using less time)");
    EXPECT_EQ(moveToString(chosen), "d4e5");
    EXPECT_LT(took, 2.5);
}
