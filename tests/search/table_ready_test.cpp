// A large transposition table is ready when the engine says it is: its pages hold memory by
// the time the answer to the next "isready" or "ping" arrives, so that no search pays for them.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// The engine's resident memory in megabytes.
std::size_t residentMegabytes(const EngineProcess& engine) {
    std::ifstream status("/proc/" + std::to_string(engine.pid) + "/status");
    for (std::string field; status >> field;) {
        std::size_t kilobytes = 0;
        if (field == "VmRSS:" && status >> kilobytes) return kilobytes / 1024;
    }
    return 0;
}

constexpr int MEGABYTES = 1024;
// An entry of 16 bytes for every 24 of the size, less the pawn table's share of "memory".
constexpr std::size_t TABLE_FLOOR = MEGABYTES * 55 / 100;

TEST(TableReady, LargeTableHoldsItsMemoryWhenTheEngineAnswers) {
    const std::string size = std::to_string(MEGABYTES);
    const struct {
        const char* name;
        std::string config;
        std::vector<std::string> lines;
        std::string answer;
    } cases[] = {
        {"UCI Hash", "hash_size = 1\n", {"uci", "setoption name Hash value " + size, "isready"}, "readyok"},
        {"xboard memory", "gui_options = 1\nhash_size = 1\n", {"xboard", "protover 2", "memory " + size, "ping 7"}, "pong 7"},
        {"hash_size at start-up", "hash_size = " + size + "\n", {"xboard", "protover 2", "ping 7"}, "pong 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeWorkDir(c.config);
        EngineProcess engine = startEngine(dir);
        sendLines(engine, c.lines);
        const std::vector<std::string> lines = readUntil(engine, c.answer);
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.back(), c.answer);
        EXPECT_GE(residentMegabytes(engine), TABLE_FLOOR);
        sendLine(engine, "quit");
        EXPECT_EQ(finishEngine(engine), 0) << engine.errPending;
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
