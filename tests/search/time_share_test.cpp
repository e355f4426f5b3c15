// A move's time is a share of the clock: never the whole of it when the increment is as large
// as the clock or larger (the increment comes only after the move), and never nothing when the
// clock is small.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Stopwatch = std::chrono::steady_clock;

// In xboard the allocation is printed; the first move out of the book doubles it (and takes the
// doubling back when it exceeds the clock).
TEST(TimeShare, XboardAllocationKeepsToAShareOfTheClock) {
    const struct {
        const char* level;
        double allocated;
    } cases[] = {
        {"level 0 0:02 3", 1.0},      // was 2.925 of 2 s: (2 / 80 + 2.9) x 2 > 2, taken back
        {"level 0 0:04 4", 2.0},      // was 3.95 of 4 s
        {"level 0 0:04 0", 0.025},    // was -0.1: (4 / 80 - 0.1) x 2; now 4 / 160
        {"level 0 0:02 0", 0.0125},   // was -0.15
        {"level 0 0:12 0", 0.2},      // (12 / 60 - 0.1) x 2, as before
        {"level 0 1 2", 7.8},         // (60 / 30 + 1.9) x 2, as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EngineProcess engine = startReadyEngine();
        sendLines(engine, {"new", "easy", c.level, "go"});
        const std::vector<std::string> lines = readUntil(engine, "Time allocated: ", true);
        ASSERT_FALSE(lines.empty());
        const std::string prefix = "Time allocated: ";
        ASSERT_EQ(lines.back().rfind(prefix, 0), 0u) << lines.back();
        // the clock runs from "go", so the plan is of a little less than the control: a slow
        // build (a sanitizer's) may take milliseconds to get there, still far from the old plans
        const double planned = std::stod(lines.back().substr(prefix.size()));
        EXPECT_LE(planned, c.allocated * 1.0001) << lines.back();
        EXPECT_GE(planned, c.allocated * 0.95) << lines.back();
        sendLine(engine, "?");  // the move now: the plan is all this test looks at
        const std::vector<std::string> move = readUntil(engine, "move ", true);
        ASSERT_FALSE(move.empty());
        EXPECT_EQ(move.back().rfind("move ", 0), 0u);
        sendLine(engine, "quit");
        EXPECT_EQ(finishEngine(engine), 0);
    }
}

// In UCI the time shows only as the time the answer takes: bounds far from both the old and the
// new plans.
TEST(TimeShare, UciClockGivesAShareOfItself) {
    const struct {
        std::vector<std::string> lines;
        long long atLeastMs, belowMs;
    } cases[] = {
        // planned 1000 ms of 1000 before, now 500
        {{"setoption name Move Overhead value 0", "go wtime 1000 btime 1000 winc 3000 binc 3000"}, 300, 850},
        // planned 950 ms of 950 (the overhead kept back) before, now 475
        {{"go wtime 1000 btime 1000 winc 1000 binc 1000"}, 300, 850},
        // nothing before (an answer after 5 ms), now 5.85 s / 120
        {{"go wtime 5900 btime 5900"}, 40, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        const std::string dir = makeWorkDir("hash_size = 16\n");
        EngineProcess engine = startEngine(dir);
        sendLines(engine, {"uci", "isready"});
        readUntil(engine, "readyok");
        sendLines(engine, std::vector<std::string>(c.lines.begin(), c.lines.end() - 1));
        sendLines(engine, {"position startpos", "isready"});
        readUntil(engine, "readyok");
        const auto start = Stopwatch::now();
        sendLine(engine, c.lines.back());
        const std::vector<std::string> search = readUntil(engine, "bestmove ", true);
        const long long took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Stopwatch::now() - start).count();
        ASSERT_FALSE(search.empty());
        EXPECT_EQ(search.back().rfind("bestmove ", 0), 0u);
        EXPECT_GE(took, c.atLeastMs);
        EXPECT_LT(took, c.belowMs);
        sendLine(engine, "quit");
        EXPECT_EQ(finishEngine(engine), 0);
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
