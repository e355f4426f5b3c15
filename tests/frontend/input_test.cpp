// Input that arrives while the engine thinks its own move or counts perft paths, driven through
// the real binary: what ends the process, what moves now, what ends the search without a move,
// and what waits for the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

using std::chrono::milliseconds;
using Stopwatch = std::chrono::steady_clock;

long long millisecondsSince(Stopwatch::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Stopwatch::now() - start).count();
}

bool anyLine(const std::vector<std::string>& lines, const std::string& pattern) {
    for (const auto& line : lines)
        if (lineMatches(pattern, line)) return true;
    return false;
}

// An engine thinking its move with these time-control lines: it has printed its allocation.
EngineProcess thinkingEngine(const std::vector<std::string>& control) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"new", "easy"});
    sendLines(engine, control);
    sendLine(engine, "go");
    readUntil(engine, "Time allocated: ", true);
    return engine;
}

// The clocks and limits that planned for years: each is held to its range, and "quit"
// or the end of input ends the thinking engine at once.
TEST(Input, QuitAndEndOfInputEndTheEngineWhileItThinksAtOnce) {
    const std::vector<std::vector<std::string>> controls = {
        {"st 99999999999999999999"},
        {"level 0 0 99999999999"},
        {"level 0 5 0", "time 99999999999"},
        {"level 40 99999:99 0"},
    };
    for (const auto& control : controls) {
        for (const bool quit : {true, false}) {
            SCOPED_TRACE(control.back() + (quit ? ", quit" : ", end of input"));
            EngineProcess engine = thinkingEngine(control);
            if (quit) sendLine(engine, "quit");
            const auto start = Stopwatch::now();
            EXPECT_EQ(finishEngine(engine, std::chrono::seconds(20)), 0);
            EXPECT_LT(millisecondsSince(start), 10000);  // generous: a sanitized build searches slowly
            EXPECT_FALSE(anyLine(splitLines(engine.pending), "move *")) << engine.pending;
        }
    }
}

TEST(Input, ClocksAndLimitsAreHeldToTheirRange) {
    const struct {
        std::vector<std::string> control;
        double allocation;  // seconds, as the clock has run a little since "go"
    } cases[] = {
        {{"st 99999999999999999999"}, 999999.9},
        {{"level 0 0 99999999999"}, 999999.9},
        {{"level 0 5 0", "time 99999999999"}, 79999.8},  // 1000000 s / 25, near-book bonus
        {{"level -1 5 0"}, 19.8},                        // sudden death, not a control of -1 moves
        {{"level 0 0:10 0.1"}, 0.333333},                // the increment in full
        {{"level 0 0:10 1"}, 2.13333},                   // an integer increment as always
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control.front());
        EngineProcess engine = startReadyEngine();
        sendLines(engine, {"new", "easy"});
        sendLines(engine, c.control);
        sendLine(engine, "go");
        const std::vector<std::string> lines = readUntil(engine, "Time allocated: ", true);
        ASSERT_FALSE(lines.empty());
        const std::string prefix = "Time allocated: ";
        ASSERT_EQ(lines.back().rfind(prefix, 0), 0u);
        EXPECT_NEAR(std::stod(lines.back().substr(prefix.size())), c.allocation, c.allocation * 0.001) << lines.back();
        sendLine(engine, "quit");
        EXPECT_EQ(finishEngine(engine, std::chrono::seconds(20)), 0);
    }
}

TEST(Input, QuestionMarkMovesNowWithTheBestMoveSoFar) {
    EngineProcess engine = thinkingEngine({"st 1000", "post"});
    readUntil(engine, "5 ", true);  // a few iterations done
    const auto start = Stopwatch::now();
    sendLine(engine, "?");
    const std::vector<std::string> lines = readUntil(engine, "move ", true, std::chrono::seconds(5));
    EXPECT_LT(millisecondsSince(start), 500);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lineMatches("move *", lines.back()));
    // the engine goes on as usual
    EXPECT_EQ(collectUntilPong(engine).size(), 0u);
    EXPECT_EQ(finishEngine(engine), 0);
}

// Each of these ends the search without a move and is then carried out; "ping" after it is
// answered at once.
TEST(Input, CommandsThatChangeTheGameEndTheSearchWithoutAMove) {
    const struct {
        const char* line;
        std::string evidence;  // a line the command prints, or empty
    } cases[] = {
        {"force", ""},
        {"new", ""},
        {"setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "static eval: *"},
        {"undo", ""},
        {"remove", ""},
        {"exit", ""},
        {"analyze", "*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EngineProcess engine = thinkingEngine({"st 1000"});
        const auto start = Stopwatch::now();
        sendLines(engine, {c.line, "ping 1"});
        const std::vector<std::string> lines = readUntil(engine, "pong 1", false, std::chrono::seconds(20));
        EXPECT_LT(millisecondsSince(start), 10000);  // generous: a sanitized build searches slowly
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "pong 1");
        EXPECT_FALSE(anyLine(lines, "move *")) << joinLines(lines);
        if (!c.evidence.empty()) {
            EXPECT_TRUE(anyLine(lines, c.evidence)) << joinLines(lines);
        }
        sendLines(engine, {"exit", "force", "printboard"});
        const std::vector<std::string> board = readUntil(engine, "[/current board]");
        EXPECT_TRUE(anyLine(board, c.line == std::string("setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1") ? "....k..."
                                                                                                   : "rnbqkbnr"))
            << joinLines(board);
        EXPECT_EQ(finishEngine(engine), 0);
    }
}

TEST(Input, PingWaitsForTheMoveAndPostActsWithoutStopping) {
    EngineProcess engine = thinkingEngine({"st 1"});
    const auto start = Stopwatch::now();
    sendLines(engine, {"post", "time 500", "otim 500", "ping 7"});
    const std::vector<std::string> lines = readUntil(engine, "pong 7", false, std::chrono::seconds(5));
    EXPECT_GE(millisecondsSince(start), 500);  // the search went on to its time
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lineMatches("move *", lines[lines.size() - 2])) << joinLines(lines);
    // thinking lines of this search: depth, score, time, nodes and the moves
    const bool posted = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
               std::count(line.begin(), line.end(), ' ') >= 4;
    });
    EXPECT_TRUE(posted) << joinLines(lines);
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Input, PerftAndDivideStopOnQuitAndAtTheEndOfInput) {
    for (const char* count : {"perft 9", "divide 9"}) {
        for (const bool quit : {true, false}) {
            SCOPED_TRACE(std::string(count) + (quit ? ", quit" : ", end of input"));
            EngineProcess engine = startReadyEngine();
            sendLines(engine, {count, "ping 1"});
            EXPECT_FALSE(readLine(engine, milliseconds(300)).has_value());  // counting; the ping waits
            if (quit) sendLine(engine, "quit");
            const auto start = Stopwatch::now();
            EXPECT_EQ(finishEngine(engine, std::chrono::seconds(20)), 0);
            EXPECT_LT(millisecondsSince(start), 10000);  // generous: a sanitized build searches slowly
        }
    }
}

TEST(Input, LinesBeforeTheSearchAreHandledAfterTheMoveAsAlways) {
    // all of it is in the pipe before the engine thinks: the move comes, then the rest
    const EngineRun run = runEngineFull("xboard\nnew\nst 1\ngo\nforce\nping 3\n", makeWorkDir(SMALL_HASH));
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> judged;
    for (const auto& line : splitLines(run.out))
        if (lineMatches("move *", line) || lineMatches("pong *", line)) judged.push_back(line);
    expectLines(judged, {"move *", "pong 3"});
}

}  // namespace
