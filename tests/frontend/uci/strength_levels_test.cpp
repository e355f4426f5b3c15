// Strength levels through the real binary: UCI_LimitStrength and UCI_Elo, and the same pair as
// xboard options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

const std::string BACK_RANK_MATE = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";

EngineProcess startUci() {
    EngineProcess engine = startEngine(makeWorkDir(SMALL_HASH));
    sendLine(engine, "uci");
    readUntil(engine, "uciok");
    return engine;
}

std::vector<std::string> answered(EngineProcess& engine, const std::vector<std::string>& lines) {
    sendLines(engine, lines);
    sendLine(engine, "isready");
    std::vector<std::string> got = readUntil(engine, "readyok");
    if (!got.empty()) got.pop_back();
    return got;
}

// Every line of a search from a new game up to its "bestmove".
std::vector<std::string> searchLines(EngineProcess& engine, const std::string& position, const std::string& go) {
    sendLines(engine, {"ucinewgame", position, go});
    return readUntil(engine, "bestmove", true);
}

// Off means off: with UCI_LimitStrength false, whatever was set before, every line of the search
// (node counts among them) is the full engine's.
TEST(StrengthLevelOptions, LimitStrengthOffSearchesAsTheFullEngine) {
    EngineProcess plain = startUci();
    const std::string position = "position startpos moves e2e4 e7e5";
    std::vector<std::string> full = searchLines(plain, position, "go depth 7");
    EXPECT_EQ(finishEngine(plain), 0);

    EngineProcess engine = startUci();
    EXPECT_TRUE(answered(engine, {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1500",
                                  "setoption name UCI_LimitStrength value false"})
                    .empty());
    const std::vector<std::string> off = searchLines(engine, position, "go depth 7");
    ASSERT_EQ(off.size(), full.size());
    for (std::size_t i = 0; i < off.size(); ++i) {
        // the times differ from run to run: everything up to " nps " must not
        EXPECT_EQ(off[i].substr(0, off[i].find(" nps ")), full[i].substr(0, full[i].find(" nps "))) << i;
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(StrengthLevelOptions, AnEloOutsideTheRangeIsRefusedAndChangesNothing) {
    EngineProcess engine = startUci();
    for (const std::string value : {"1399", "2001", "-1700", "1700.5", "strong", ""}) {
        SCOPED_TRACE(value);
        expectLines(answered(engine, {"setoption name UCI_Elo value " + value}),
                    {"info string refused: UCI_Elo cannot be " + value +
                     " (type spin default 2000 min 1400 max 2000)"});
    }
    expectLines(answered(engine, {"setoption name UCI_LimitStrength value 1"}),
                {"info string refused: UCI_LimitStrength cannot be 1 (type check default false)"});
    // what is taken shows in the handshake; the refusals above left the defaults
    EXPECT_TRUE(answered(engine, {"setoption name UCI_Elo value 1400"}).empty());
    sendLine(engine, "uci");
    const std::vector<std::string> handshake = readUntil(engine, "uciok");
    const std::string taken = "option name UCI_Elo type spin default 1400 min 1400 max 2000";
    EXPECT_NE(std::find(handshake.begin(), handshake.end(), taken), handshake.end());
    EXPECT_NE(std::find(handshake.begin(), handshake.end(), "option name UCI_LimitStrength type check default false"),
              handshake.end());
    EXPECT_EQ(finishEngine(engine), 0);
}

// The lowest level still mates in one, under a clock as a game gives it and with a fixed depth.
TEST(StrengthLevelOptions, TheLowestLevelMatesInOne) {
    EngineProcess engine = startUci();
    EXPECT_TRUE(answered(engine, {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1400"})
                    .empty());
    for (const std::string go : {"go wtime 60000 btime 60000 movestogo 40", "go depth 1", "go movetime 50"}) {
        SCOPED_TRACE(go);
        const std::vector<std::string> lines = searchLines(engine, "position fen " + BACK_RANK_MATE, go);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(0, 13), "bestmove a1a8");
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

// xboard offers the pair with gui_options on; its own move at a level is the level's.
TEST(StrengthLevelOptions, XboardSetsTheLevelAsOptions) {
    EngineProcess engine = startReadyEngine("gui_options = 1\nhash_size = 16\n");
    sendLines(engine, {"option limit_strength=1", "option elo=1399"});
    EXPECT_EQ(collectUntilPong(engine), std::vector<std::string>{"Error (value out of range): option elo=1399"});
    sendLines(engine, {"option elo=1400", "new", "force", "setboard " + BACK_RANK_MATE, "level 40 1 0", "go"});
    const std::vector<std::string> lines = readUntil(engine, "move ", true);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "move a1a8");
    // the top level's budget gives way to a clock of one second
    sendLines(engine, {"option elo=2000", "new", "level 40 1 0", "time 100", "otim 100"});
    const auto start = std::chrono::steady_clock::now();
    sendLine(engine, "go");
    ASSERT_FALSE(readUntil(engine, "move ", true).empty());
    // a sanitized engine searches many times slower than the speed its first budget assumes
    if (!SANITIZED_ENGINE) {
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    }
    EXPECT_EQ(finishEngine(engine), 0);
}

// The depth of the last iteration a search showed: xboard's thinking lines start with it (the
// score line after them is a lone number), UCI's with "info depth"; 0 when none was shown.
int lastDepth(const std::vector<std::string>& lines) {
    int depth = 0;
    for (const std::string& line : lines) {
        const std::string rest = line.rfind("info depth ", 0) == 0 ? line.substr(11) : line;
        if (rest.find(' ') != std::string::npos && std::isdigit(static_cast<unsigned char>(rest[0]))) depth = std::stoi(rest);
    }
    return depth;
}

// "?" (xboard) and "stop" (UCI), sent once the search has shown its first iteration, end the top
// level's search with a move, where its node budget and clock alone take it many iterations deeper.
TEST(StrengthLevelOptions, MoveNowAndStopEndALevelsSearch) {
    const struct {
        bool uci;
        std::vector<std::string> search;
        std::string firstIteration;
        std::string moveNow;
        std::string move;
    } cases[] = {
        {false, {"new", "level 40 1 0", "go"}, "1 ", "?", "move "},
        {true, {"ucinewgame", "position startpos", "go wtime 60000 btime 60000 movestogo 40"}, "info depth 1 ", "stop",
         "bestmove "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moveNow);
        EngineProcess engine = c.uci ? startUci() : startReadyEngine("limit_strength = 1\nelo = 2000\nhash_size = 16\n");
        if (c.uci) {
            EXPECT_TRUE(answered(engine, {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 2000"})
                            .empty());
        } else {
            sendLine(engine, "post");
        }
        sendLines(engine, c.search);
        const int budgetDepth = lastDepth(readUntil(engine, c.move, true));
        sendLines(engine, c.search);
        std::vector<std::string> cut = readUntil(engine, c.firstIteration, true);
        sendLine(engine, c.moveNow);
        const std::vector<std::string> rest = readUntil(engine, c.move, true);
        cut.insert(cut.end(), rest.begin(), rest.end());
        ASSERT_FALSE(cut.empty());
        EXPECT_NE(cut.back(), c.move + "0000");
        EXPECT_GE(budgetDepth, 8);
        EXPECT_LT(lastDepth(cut), budgetDepth - 4);
        EXPECT_EQ(finishEngine(engine), 0);
    }
}

}  // namespace
