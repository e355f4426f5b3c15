// Many search threads, set by UCI's Threads, the configuration file or xboard's "cores": they and
// their tables are made when the setting changes, so that no search, clock or stop waits for them.
// The machine these run on has about 15 cores: 64 and 128 threads share them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/session.h"
#include "frontend/uci/uci_driver.h"
#include "support/engine_process.h"

namespace {

// Before each "readyok" the threads exist; a 1-second clock is then met, and "stop" is answered
// at once however many threads have to stop.
TEST(EngineThreads, UciThreadsAreMadeBeforeReadyokAndNeverDelayAMove) {
    if (SANITIZED_ENGINE) GTEST_SKIP() << "a sanitized engine on a hundred threads is no measure of time";
    EngineProcess engine = startUciEngine();
    for (const int threads : {64, 128}) {
        SCOPED_TRACE(threads);
        expectLines(answers(engine, {"setoption name Threads value " + std::to_string(threads)}), {});
        // the threads stop as fast as the system schedules them: on a loaded machine one stop of
        // three may take longer, but none long
        long long fastestStop = 1000000;
        for (int i = 0; i < 3; ++i) {
            auto start = Stopwatch::now();
            const std::vector<std::string> timed =
                search(engine, {"ucinewgame", "position startpos moves e2e4", "go wtime 1000 btime 1000"});
            EXPECT_LT(millisecondsSince(start), 1000) << joinLines(timed);
            EXPECT_TRUE(fits("bestmove *", timed.back()));

            sendLines(engine, {"position startpos", "go infinite"});
            readUntil(engine, "info depth 4", true);
            start = Stopwatch::now();
            const std::vector<std::string> stopped = search(engine, {"stop"});
            const long long stop = millisecondsSince(start);
            fastestStop = std::min(fastestStop, stop);
            EXPECT_LT(stop, 300) << joinLines(stopped);
            EXPECT_TRUE(fits("bestmove * ponder *", stopped.back()));
        }
        EXPECT_LT(fastestStop, 100);
    }
    const auto start = Stopwatch::now();
    sendLines(engine, {"go infinite", "quit"});
    EXPECT_EQ(finishEngine(engine, std::chrono::seconds(5)), 0);
    EXPECT_LT(millisecondsSince(start), 1000);
}

// The threads of the configuration file exist before the first search, in either protocol.
TEST(EngineThreads, TheConfigurationsThreadsAndCoresAreMadeBeforeTheFirstSearch) {
    if (SANITIZED_ENGINE) GTEST_SKIP() << "a sanitized engine on a hundred threads is no measure of time";
    EngineProcess uci = startEngine(makeWorkDir(SMALL_HASH + "threads = 64\n"));
    sendLine(uci, "uci");
    readUntil(uci, "uciok");
    auto start = Stopwatch::now();
    EXPECT_TRUE(fits("bestmove *", search(uci, {"position startpos", "go wtime 1000 btime 1000"}).back()));
    EXPECT_LT(millisecondsSince(start), 1000);
    EXPECT_EQ(finishEngine(uci), 0);

    for (const std::string& config : {SMALL_HASH + "threads = 64\n", SMALL_HASH + "gui_options = 1\n"}) {
        SCOPED_TRACE(config);
        EngineProcess xboard = startReadyEngine(config);
        sendLines(xboard, {"cores 64", "new", "level 0 1 0", "time 100", "otim 100"});
        collectUntilPong(xboard);
        start = Stopwatch::now();
        sendLine(xboard, "go");
        readUntilMatch(xboard, "move *");
        EXPECT_LT(millisecondsSince(start), 1000);
        EXPECT_EQ(finishEngine(xboard), 0);
    }
}

// The engine's resident memory in megabytes.
long residentMegabytes(const EngineProcess& engine) {
    std::ifstream status("/proc/" + std::to_string(engine.pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:" && status >> word) return std::stol(word) / 1024;
    return -1;
}

// "memory" covers the tables of every thread, whether "cores" comes before or after it; on one
// thread the tables keep the sizes "memory" always gave them.
TEST(EngineThreads, MemoryCoversThePawnTablesOfEveryThread) {
    if (SANITIZED_ENGINE) GTEST_SKIP() << "a sanitized engine holds shadow memory besides its own";
    const std::vector<std::string> orders[] = {{"memory 64", "cores 64"}, {"cores 64", "memory 64"},
                                               {"cores 16", "memory 64", "cores 64"}};
    for (const std::vector<std::string>& order : orders) {
        SCOPED_TRACE(order.front());
        EngineProcess engine = startReadyEngine(SMALL_HASH + "gui_options = 1\n");
        sendLines(engine, order);
        expectLines(collectUntilPong(engine), {});
        // the tables within 64 MB, the program and its threads' stacks in use besides
        EXPECT_LT(residentMegabytes(engine), 64 + 24);
        sendLines(engine, {"new", "level 0 1 0", "time 100", "otim 100", "go"});
        EXPECT_FALSE(readUntilMatch(engine, "move *").empty());
        EXPECT_EQ(finishEngine(engine), 0);
    }
}

}  // namespace
