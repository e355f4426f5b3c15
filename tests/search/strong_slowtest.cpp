#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/engine_process.h"

namespace {

// The benchmark's node total, as its last line gives it, in a directory with this configuration.
std::string benchTotal(const std::string& config) {
    const EngineRun run = runEngineFull("xboard\nbench\nquit\n", makeWorkDir(config));
    EXPECT_EQ(run.status, 0);
    const std::regex total(R"(Benchmark completed\. Took \S+ seconds\. Nodes searched: (\S+)\. NPS: \S+)");
    std::smatch match;
    for (const std::string& line : splitLines(run.out))
        if (std::regex_match(line, match, total)) return match[1];
    return "no total";
}

}  // namespace

// Each configuration's fingerprint: every pruning rule, reduction, ordering key and weight of
// its search together give the benchmark's node total.
TEST(StrongSearchBench, EachConfigurationSearchesItsOwnTree) {
    const struct {
        const char* config;
        const char* total;
    } cases[] = {
        {"", "2.28333e+07"},
        {"strong_search = 0\n", "2.28333e+07"},
        {"strong_search = 1\n", "2.21935e+06"},
    };
    for (const auto& c : cases) EXPECT_EQ(benchTotal(c.config), c.total) << c.config;
}
