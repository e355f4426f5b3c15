// The engine when the machine cannot give it the memory it asks for, tried with a capped
// address space ("ulimit -v").
#include <gtest/gtest.h>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

constexpr std::size_t KIB = 1024;

// A table the settings ask for that cannot be allocated ends the engine with status 1 and a
// report that names the table, its size and its setting, instead of an abort.
TEST(Memory, TableThatCannotBeAllocatedNamesItsSettingAndEndsWithStatusOne) {
    if (SANITIZED_ENGINE) GTEST_SKIP() << "address-space limits do not apply to a sanitized engine";
    const struct {
        const char* name;
        std::string config;
        std::string assertion;
        std::string error;
    } cases[] = {
        {"default transposition table", "", "TTable != NULL",
         "Error: cannot allocate 256MB for the transposition table (hash_size = 256).\n"},
        {"largest transposition table", "hash_size = 98303\n", "TTable != NULL",
         "Error: cannot allocate 98303MB for the transposition table (hash_size = 98303).\n"},
        {"largest pawn hash table", "hash_size = 16\npawn_hash_size = 65535\n", "pawnHashTable != NULL",
         "Error: cannot allocate 65535MB for the pawn hash table (pawn_hash_size = 65535).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Room for the engine with a 16 MB table to start and report (25 MB) with 100 MB to spare,
        // and 40 MB short of the default transposition table alone (171 MB on whole 2 MB pages).
        const EngineRun run = runEngineFull("xboard\nquit\n", makeWorkDir(c.config), 131072 * KIB);
        EXPECT_EQ(run.status, 1);
        const std::string report = "Assertion `" + c.assertion + "' failed.\n" + c.error;
        EXPECT_EQ(run.err.rfind("quillmoor: ", 0), 0u) << run.err;
        EXPECT_TRUE(run.err.size() > report.size() && run.err.substr(run.err.size() - report.size()) == report)
            << run.err;
        EXPECT_EQ(run.out.find("\n\n"), std::string::npos) << "no protocol output: " << run.out;
    }
}

// A search thread that cannot start (analysis, pondering) is reported on one line, and the
// engine goes on: it answers, and plays its own moves, which it searches on its own thread.
TEST(Memory, SearchThreadThatCannotStartIsReportedAndTheEngineGoesOn) {
    if (SANITIZED_ENGINE) GTEST_SKIP() << "address-space limits do not apply to a sanitized engine";
    const std::string noThread = "WARNING: cannot start a search thread. Running without it.";
    // Room for the engine with its default tables (193 MB) with 4 MB to spare, and 4 MB short of
    // a search thread's 8 MB stack besides: midway, since the stack is all there is between them.
    const EngineRun run = runEngineFull(
        "xboard\nprotover 2\nanalyze\nping 1\nexit\nnew\nst 1\nusermove e2e4\nping 2\n", "", 201400 * KIB);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> judged;
    for (const auto& line : splitLines(run.out))
        if (line == noThread || lineMatches("pong *", line) || lineMatches("move *", line)) judged.push_back(line);
    expectLines(judged, {noThread, "pong 1", "move *", noThread, "pong 2"});
}

}  // namespace
