/*
 * Runs the engine's bench command and checks that its output has a fixed shape and a repeatable
 * node total. benchTotals walks the lines and reports shape errors as it goes; the test then
 * compares the totals it returns, first within one session and then against a second one.
 */
#include <gtest/gtest.h>

#include <regex>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

// The node total of each benchmark in the output, after checking the shape of its lines.
std::vector<std::string> benchTotals(const std::vector<std::string>& out) {
    const std::regex result(R"(Benchmark completed\. Took \S+ seconds\. Nodes searched: (\S+)\. NPS: \S+)");
    std::vector<std::string> totals;
    std::size_t i = 0;
    while (i < out.size()) {
        EXPECT_EQ(out[i], "Starting benchmark.");
        ++i;
        for (int position = 0; position < 100; ++position, ++i) {
            EXPECT_LT(i, out.size());
            // ASSERT macros need a void function, so cut-off output is reported by EXPECT and left
            // here, before out[i] reads past the end.
            if (i >= out.size()) return totals;
            EXPECT_TRUE(lineMatches("Analyzing position: *", out[i])) << out[i];
        }
        std::smatch match;
        EXPECT_TRUE(i < out.size() && std::regex_match(out[i], match, result)) << (i < out.size() ? out[i] : "");
        if (i < out.size() && std::regex_match(out[i], match, result)) totals.push_back(match[1]);
        ++i;
    }
    return totals;
}

TEST(Bench, SearchesTheHundredPositionsWithTheSameNodeTotalEveryTime) {
    const auto first = session({"post", "bench", "bench"});
    // Index 0 is the starting line and 1 to 100 are the positions, so first[100] needs at least
    // 101 lines.
    ASSERT_GE(first.size(), 101u);
    EXPECT_EQ(first[1], "Analyzing position: 4k3/p1P3p1/2q1np1p/3N4/8/1Q3PP1/6KP/8 w - -");
    EXPECT_EQ(first[100], "Analyzing position: rr4k1/5p1p/n2p1npQ/q1pP4/6P1/2N2P1N/PP1R3P/2K4R b - -");
    const auto totals = benchTotals(first);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0], totals[1]);
    const auto again = benchTotals(session({"bench"}));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], totals[0]);
}

}  // namespace
