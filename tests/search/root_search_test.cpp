// The root's moves are searched whatever the root's own history: a position past the fifty-move
// limit or repeating an earlier one still finds its mate, and a mate that passes the limit is
// mate. The draw rules apply to the positions after the root's moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// White mates with Ra8; nothing else wins.
const std::string BACK_RANK = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - ";
// The rook and the king walk away and back twice: the root stands for the third time.
const std::string TWICE_AGAIN = " moves a1b1 g8h8 b1a1 h8g8 a1b1 g8h8 b1a1 h8g8";

struct UciSearch {
    std::vector<std::string> lines;  // the search's output up to its bestmove line
    std::string lastDepthLine;
};

UciSearch uciSearch(const std::string& position, const std::string& go) {
    const std::string dir = makeWorkDir("hash_size = 16\n");
    EngineProcess engine = startEngine(dir);
    sendLines(engine, {"uci", position, go});
    UciSearch search;
    search.lines = readUntil(engine, "bestmove ", true);
    for (const std::string& line : search.lines)
        if (line.rfind("info depth ", 0) == 0) search.lastDepthLine = line;
    sendLine(engine, "quit");
    EXPECT_EQ(finishEngine(engine), 0) << engine.errPending;
    std::filesystem::remove_all(dir);
    return search;
}

TEST(RootSearch, UciRootPastTheDrawRulesFindsItsMate) {
    const struct {
        const char* name;
        std::string position;
    } cases[] = {
        {"fifty-move limit passed", "position fen " + BACK_RANK + "101 80"},
        {"far past the limit", "position fen " + BACK_RANK + "150 80"},
        {"mate passes the limit", "position fen " + BACK_RANK + "100 80"},
        {"root repeated twice", "position fen " + BACK_RANK + "0 1" + TWICE_AGAIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UciSearch search = uciSearch(c.position, "go depth 8");
        ASSERT_FALSE(search.lines.empty());
        EXPECT_EQ(search.lines.back(), "bestmove a1a8");
        EXPECT_NE(search.lastDepthLine.find("info depth 8 score mate 1 "), std::string::npos) << search.lastDepthLine;
        EXPECT_NE(search.lastDepthLine.find(" pv a1a8"), std::string::npos) << search.lastDepthLine;
    }
}

// The opening position after the knights went out and back twice: a real search, not one node
// an iteration with an empty line.
TEST(RootSearch, RepeatedStartingPositionIsSearched) {
    const UciSearch search =
        uciSearch("position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", "go depth 6");
    ASSERT_FALSE(search.lines.empty());
    const std::string& line = search.lastDepthLine;
    ASSERT_EQ(line.rfind("info depth 6 ", 0), 0u) << line;
    const std::size_t pv = line.find(" pv ");
    ASSERT_NE(pv, std::string::npos) << line;
    const std::string firstMove = line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
    EXPECT_EQ(firstMove.size(), 4u) << line;
    EXPECT_EQ(search.lines.back().rfind("bestmove " + firstMove + " ", 0), 0u) << search.lines.back();
    EXPECT_GT(std::stoull(line.substr(line.find(" nodes ") + 7)), 1000u) << line;
}

// In xboard the mate that passes the limit is found too (the draw claim of a root already past
// the limit is the game's rule, not the search's).
TEST(RootSearch, XboardPlaysTheMateThatPassesTheLimit) {
    EngineProcess engine = startReadyEngine("hash_size = 16\nponder = 0\n");
    sendLines(engine, {"force", "setboard " + BACK_RANK + "100 80", "st 1", "go"});
    const std::vector<std::string> lines = readUntil(engine, "move ", true);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "move a1a8");
    sendLine(engine, "quit");
    EXPECT_EQ(finishEngine(engine), 0);
}

}  // namespace
