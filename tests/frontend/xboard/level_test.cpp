/*
 * Checks how a "level" line becomes the settings of both clocks. A table gives the line and the
 * expected values; parseLevel reads the line, setClocks applies the result, and the white and
 * black clocks must then agree with the same row.
 */
#include <gtest/gtest.h>

#include "frontend/xboard/level.h"

TEST(Level, BuildsBothClocks) {
    Clocks clocks;
    struct Case {
        const char* line;
        int mode, moves, base;
        double add;
    };
    // The mode is CONVENTIONAL only with a positive move count and no increment; then the base is
    // also the time added, as 300 and 300 for "40 5 0". Otherwise the move count becomes 0 and the
    // increment is added. A base with a colon is minutes and seconds: 2:30 is 2 * 60 + 30 = 150.
    const Case cases[] = {
        {"level 40 5 0", CONVENTIONAL, 40, 300, 300},
        {"level 0 2:30 0", INCREMENTAL, 0, 150, 0},  // sudden death
        {"level 0 1 2", INCREMENTAL, 0, 60, 2},
        {"level 40 0:30 0", CONVENTIONAL, 40, 30, 30},
        {"level   40    5   0", CONVENTIONAL, 40, 300, 300},  // runs of spaces
        {"level 0 5 1.5", INCREMENTAL, 0, 300, 1.5},         // an increment keeps its fraction
        {"level 0 0:10 0.1", INCREMENTAL, 0, 10, 0.1},
        {"level 40 5 0.5", INCREMENTAL, 0, 300, 0.5},        // any increment makes it incremental
        {"level 0 2:30 3", INCREMENTAL, 0, 150, 3},
        {"level 40", CONVENTIONAL, 40, 0, 0},                // missing fields count as 0
        {"level ", INCREMENTAL, 0, 0, 0},
        // beyond the range a clock holds: held at 1000000 seconds, negative counts of moves read as 0
        {"level 1 99999999999 0", CONVENTIONAL, 1, 1000000, 1000000},
        {"level 40 99999:99 0", CONVENTIONAL, 40, 1000000, 1000000},
        {"level 0 0 99999999999", INCREMENTAL, 0, 0, 1000000},
        {"level -1 5 0", INCREMENTAL, 0, 300, 0},
        {"level 99999999999 5 0", CONVENTIONAL, 1000000, 300, 300},
    };
    for (const Case& c : cases) {
        // The same clocks serve all rows, so a value left over from the row before would fail the
        // next one.
        setClocks(clocks, parseLevel(c.line));
        for (const Clock* clock : {clocks.whiteClock.get(), clocks.blackClock.get()}) {
            EXPECT_EQ(clock->mode, c.mode) << c.line;
            EXPECT_EQ(clock->movesPerControl, c.moves) << c.line;
            EXPECT_EQ(clock->baseSeconds, c.base) << c.line;
            EXPECT_EQ(clock->addSeconds, c.add) << c.line;
            EXPECT_EQ(clock->movesMade, 0);
            EXPECT_FALSE(clock->running);
            EXPECT_EQ(clock->remaining, c.base);
        }
    }
}
