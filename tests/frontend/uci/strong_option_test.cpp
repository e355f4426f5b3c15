// The stronger configuration is one switch: UCI's Strong Search, the configuration file's
// strong_search and xboard's option of that name search the same tree, and off is the engine's own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/uci/uci_driver.h"

namespace {

// The node count of the last iteration of a depth-6 search from the start.
std::string depthSixNodes(EngineProcess& engine, const std::vector<std::string>& settings) {
    std::vector<std::string> lines = settings;
    lines.insert(lines.end(), {"ucinewgame", "position startpos", "go depth 6"});
    const std::string info = lastInfoWith(search(engine, lines), "nodes");
    const std::size_t at = info.find(" nodes ");
    return at == std::string::npos ? "none" : info.substr(at + 7, info.find(' ', at + 7) - at - 7);
}

// The same under xboard: the node field of the depth-6 line of an analysis from the start.
std::string xboardDepthSixNodes(const std::string& config, const std::vector<std::string>& commands) {
    EngineProcess engine = startEngine(makeWorkDir(SMALL_HASH + config));
    sendLines(engine, {"xboard", "protover 2"});
    readUntil(engine, "feature done=1");
    sendLines(engine, commands);
    sendLines(engine, {"new", "post", "analyze"});
    std::string nodes = "none";
    for (const std::string& line : readUntilMatch(engine, "6 *")) {
        std::istringstream fields(line);
        std::string depth, score, time, count;
        if (fields >> depth >> score >> time >> count && depth == "6") nodes = count;
    }
    sendLine(engine, "quit");
    finishEngine(engine);
    return nodes;
}

}  // namespace

TEST(StrongSearchOption, EachWayOfSettingItSearchesTheSameTree) {
    EngineProcess engine = startUciEngine();
    const std::string own = depthSixNodes(engine, {});
    const std::string strong = depthSixNodes(engine, {"setoption name Strong Search value true"});
    EXPECT_NE(own, strong);
    EXPECT_EQ(depthSixNodes(engine, {"setoption name Strong Search value false"}), own);
    EXPECT_EQ(answers(engine, {"setoption name Strong Search value maybe"}),
              std::vector<std::string>{"info string refused: Strong Search cannot be maybe (type check default false)"})
        << "a refused value names the option's type and changes nothing";
    EXPECT_EQ(depthSixNodes(engine, {}), own);
    sendLine(engine, "quit");
    finishEngine(engine);

    EngineProcess configured = startEngine(makeWorkDir(SMALL_HASH + "strong_search = 1\n"));
    sendLine(configured, "uci");
    readUntil(configured, "uciok");
    EXPECT_EQ(depthSixNodes(configured, {}), strong);
    sendLine(configured, "quit");
    finishEngine(configured);

    EXPECT_EQ(xboardDepthSixNodes("gui_options = 1\n", {"option strong_search=1"}),
              xboardDepthSixNodes("strong_search = 1\n", {}));
    EXPECT_NE(xboardDepthSixNodes("gui_options = 1\n", {"option strong_search=1"}),
              xboardDepthSixNodes("", {}));
}
