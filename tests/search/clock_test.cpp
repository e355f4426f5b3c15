#include <gtest/gtest.h>

#include <cmath>

#include "board/output.h"
#include "frontend/engine.h"
#include "frontend/xboard/level.h"
#include "frontend/xboard/thinking.h"
#include "search/clock.h"
#include "support/engine_process.h"
#include "search/search.h"
#include "search/think.h"
#include "support/engine_records.h"

namespace {

class ClockTest : public EngineRecords {
protected:
    void SetUp() override {
        clocks.whiteClock = newClock(FIXED_PER_MOVE, 0, 5, 5);
        clocks.blackClock = newClock(FIXED_PER_MOVE, 0, 5, 5);
    }
    // Runs allocateTime for the engine as white with the given time left, far from the book
    // (the first 5 moves out of it get extra time).
    std::vector<std::string> allocate(double remaining, int outOfBook = 100) {
        clockSetRemaining(*clocks.whiteClock, remaining);
        testing::internal::CaptureStdout();
        TimeAllocation given{0, -1};
        given.seconds = allocateTime(ctx, clockOf(clocks, WHITE), 5, outOfBook, given.bonusPercent);
        printAllocation(given);
        return splitLines(testing::internal::GetCapturedStdout());
    }
};

}  // namespace

TEST(Clock, NowHasMicrosecondResolution) {
    const double a = nowSeconds();
    double b = nowSeconds();
    while (b == a) b = nowSeconds();
    // The loop ends at the first reading that differs, so b - a is one step of the clock; a source
    // counting whole seconds would fail.
    EXPECT_LT(b - a, 0.01);
    EXPECT_GT(a, 1.5e9);  // seconds since the epoch
}

TEST_F(ClockTest, StartStopAndRemaining) {
    Clock& c = *clocks.whiteClock;
    EXPECT_EQ(clockRemaining(c), 5);
    clockStart(c);
    EXPECT_TRUE(c.running);
    // A running clock is kept as the absolute time at which it runs out; the tolerance covers the
    // time passing between the two readings.
    EXPECT_NEAR(c.deadline, nowSeconds() + 5, 0.05);
    EXPECT_NEAR(clockRemaining(c), 5, 0.05);
    clockSetRemaining(c, 60);  // a running clock's deadline moves
    EXPECT_NEAR(c.deadline, nowSeconds() + 60, 0.05);
    // The stored field is out of date while the clock runs, so read the time through
    // clockRemaining; only stopping writes it back.
    EXPECT_EQ(c.remaining, 5);
    clockStop(c);
    EXPECT_FALSE(c.running);
    EXPECT_NEAR(c.remaining, 60, 0.05);
    clockSetRemaining(c, 12.5);
    // A stopped clock does not depend on the current time, so the value comes back exactly.
    EXPECT_EQ(clockRemaining(c), 12.5);
}

TEST_F(ClockTest, MoveDoneByMode) {
    Clock& fixed = *clocks.whiteClock;
    fixed.remaining = 1;
    clockMoveDone(fixed);
    EXPECT_EQ(fixed.remaining, 5);  // every move gets its own time
    EXPECT_EQ(fixed.movesMade, 1);

    setClocks(clocks, parseLevel("level 0 1 2"));
    clockMoveDone(*clocks.whiteClock);
    EXPECT_EQ(clocks.whiteClock->remaining, 62);

    setClocks(clocks, parseLevel("level 40 5 0"));
    Clock& control = *clocks.whiteClock;
    for (int i = 0; i < 39; ++i) clockMoveDone(control);
    EXPECT_EQ(control.remaining, 300);
    clockMoveDone(control);  // the 40th move opens the next control
    EXPECT_EQ(control.remaining, 600);
}

TEST_F(ClockTest, AllocationByMode) {
    struct Case {
        const char* control;
        double remaining;
        const char* printed;
    };
    const Case cases[] = {
        {"level 40 5 0", 300, "Time allocated: 7.14286"},  // 300 / 42
        {"level 0 1 2", 60, "Time allocated: 3.9"},        // 60 / 30 + 2 - 0.1
        {"level 0 5 0", 0.5, "Time allocated: 0.0025"},    // 0.5 / 100 - 0.1 plans nothing: 0.5 / 200
        {"level 0 5 0", 3, "Time allocated: 0.01875"},     // divisor 80, and again 3 / 160
        {"level 0 5 0", 10, "Time allocated: 0.0666667"},  // divisor 60
        {"level 0 5 0", 1200, "Time allocated: 39.9"},     // divisor 30
        {"level 0 60 0", 1500, "Time allocated: 59.9"},    // divisor 25
    };
    for (const Case& c : cases) {
        setClocks(clocks, parseLevel(c.control));
        EXPECT_EQ(allocate(c.remaining), std::vector<std::string>{c.printed}) << c.control;
    }
    clocks.whiteClock = newClock(FIXED_PER_MOVE, 0, 10, 10);  // "st 10"
    EXPECT_EQ(allocate(10), std::vector<std::string>{"Time allocated: 9.9"});
}

TEST_F(ClockTest, ConventionalDivisorFollowsTheMovesOfTheControl) {
    setClocks(clocks, parseLevel("level 40 5 0"));
    for (int i = 0; i < 10; ++i) clockMoveDone(*clocks.whiteClock);
    clocks.whiteClock->remaining = 320;
    EXPECT_EQ(allocate(320), std::vector<std::string>{"Time allocated: 10"});  // 320 / (42 - 10)
    for (int i = 0; i < 30; ++i) clockMoveDone(*clocks.whiteClock);
    EXPECT_EQ(allocate(420), std::vector<std::string>{"Time allocated: 10"});  // 420 / 42 again
}

TEST_F(ClockTest, BonusNearTheBook) {
    setClocks(clocks, parseLevel("level 40 5 0"));
    const char* percents[] = {"100", "80", "60", "40", "20"};
    for (int n = 1; n <= 5; ++n) {
        const auto lines = allocate(300, n);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], std::string("(search time bonus near book, ") + percents[n - 1] + "%)");
        EXPECT_EQ(lines[1], "Time allocated: " + formatDouble(300.0 / 42 * (1 + (6.0 - n) / 5)));
    }
    EXPECT_EQ(allocate(300, 6).size(), 1u);
    // more than the time left: the bonus is taken back
    setClocks(clocks, parseLevel("level 0 1 5"));
    EXPECT_EQ(allocate(6, 1).back(), "Time allocated: 3");  // (6 / 60 + 5 - 0.1) x 2 > 6, 5 > 6 / 2
    EXPECT_EQ(allocate(30, 1).back(), "Time allocated: " + formatDouble((30.0 / 30 + 5 - 0.1) * 2));
    // a fixed time per move prints the line but takes no bonus
    clocks.whiteClock = newClock(FIXED_PER_MOVE, 0, 10, 10);
    const auto lines = allocate(10, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"(search time bonus near book, 100%)", "Time allocated: 9.9"}));
}

TEST_F(ClockTest, DeadlinesFromTheAllocation) {
    setClocks(clocks, parseLevel("level 0 1 2"));
    const double before = nowSeconds();
    allocate(60);
    const double after = nowSeconds();
    EXPECT_GE(ctx.searchDeadline, before + 3.9);
    EXPECT_LE(ctx.searchDeadline, after + 3.9);
    EXPECT_NEAR(ctx.easyMoveDeadline - ctx.searchDeadline, -0.5 * 3.9, 1e-6);  // absolute times carry about 1e-7 s
    EXPECT_NEAR(ctx.failLowDeadline - ctx.searchDeadline, 3.9, 1e-6);
    // without room for twice the time, the fail-low deadline is the normal one
    allocate(3);
    EXPECT_EQ(ctx.failLowDeadline, ctx.searchDeadline);
}

TEST_F(ClockTest, UnreadableClockMovesAtOnce) {
    setClocks(clocks, parseLevel("level 0 1 0"));
    EXPECT_EQ(allocate(std::nan("")), std::vector<std::string>{"Time allocated: 0"});
    setClocks(clocks, parseLevel("level -2 5 0"));  // no divisor of 0: sudden death
    EXPECT_EQ(allocate(300), std::vector<std::string>{"Time allocated: 9.9"});
}

// Where the allocation by mode plans nothing or more than half the clock, the plan is a small
// share of a small clock or half of it; elsewhere it stays as it was.
TEST_F(ClockTest, AllocationKeepsToAShareOfTheClock) {
    const struct {
        const char* control;
        double remaining;
        const char* printed;
    } cases[] = {
        {"level 0 5 0", 5.9, "Time allocated: 0.0491667"},   // 5.9 / 60 - 0.1 < 0: 5.9 / 120
        {"level 0 5 0", 1, "Time allocated: 0.00625"},       // 1 / 160
        {"level 0 5 0", 6.5, "Time allocated: 0.00833333"},  // 6.5 / 60 - 0.1 > 0: kept
        {"level 0 1 3", 1, "Time allocated: 0.5"},           // 1 / 80 + 3 - 0.1 > 1: half
        {"level 0 1 5", 5, "Time allocated: 2.5"},           // an increment as large as the clock
        {"level 0 1 2", 4, "Time allocated: 1.95"},          // 4 / 80 + 2 - 0.1 < 2: kept
        {"level 1 5 0", 30, "Time allocated: 10"},           // one move a control: 30 / 3, kept
        {"level 0 1 5", 0, "Time allocated: 4.9"},           // a used-up clock has nothing to share
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " with " + formatDouble(c.remaining));
        setClocks(clocks, parseLevel(c.control));
        EXPECT_EQ(allocate(c.remaining), std::vector<std::string>{c.printed});
    }
    // a fail low takes twice the time, but no more than half the clock either
    setClocks(clocks, parseLevel("level 0 1 1"));
    const double before = nowSeconds();
    allocate(3);  // 3 / 80 + 0.9
    EXPECT_NEAR(ctx.searchDeadline - before, 0.9375, 0.01);
    EXPECT_NEAR(ctx.failLowDeadline - before, 1.5, 0.01);
}

// The time UCI's clocks give a move: never more than half the clock, and at least half the
// divisor's share of a small clock.
TEST(Clock, PlannedTimeIsAShareOfTheClock) {
    const struct {
        int mode, movesPerControl;
        double increment, remaining, planned;
    } cases[] = {
        {INCREMENTAL, 0, 3, 0.95, 0.475},    // the increment comes after the move
        {INCREMENTAL, 0, 1, 1, 0.5},
        {INCREMENTAL, 0, 0, 5.85, 5.85 / 120},
        {INCREMENTAL, 0, 0, 9, 9.0 / 120},   // 9 / 60 - 0.1 = 0.05 is less
        {INCREMENTAL, 0, 0, 14, 14.0 / 60 - 0.1},
        {INCREMENTAL, 0, 0, 60, 60.0 / 30 - 0.1},
        {INCREMENTAL, 0, 0, 0, -0.1},        // nothing left: the mode's plan, a move at once
        {CONVENTIONAL, 1, 0, 3, 1},          // 3 / 3
        {CONVENTIONAL, 40, 0, 84, 2},        // 84 / 42
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remaining);
        Clock clock{};
        clock.mode = c.mode;
        clock.movesPerControl = c.movesPerControl;
        clock.addSeconds = c.increment;
        double bonus = -1;
        EXPECT_NEAR(plannedMoveTime(clock, c.remaining, 5, 100, bonus), c.planned, 1e-9);
        EXPECT_EQ(bonus, -1);
    }
}
