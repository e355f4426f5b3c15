#include <ostream>

#include <gtest/gtest.h>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

// Black's king shuttles between a8 and b8 (its only move each time) while White moves a rook.
const std::string SHUTTLE = "k7/8/1K6/8/8/8/8/2R3R1 w - - ";

std::vector<std::string> playUntilPong(const std::vector<std::string>& lines, const std::string& config = SMALL_HASH) {
    EngineProcess engine = startEngine(makeWorkDir(config));
    sendLines(engine, {"xboard", "protover 2"});
    readUntil(engine, "feature done=1");
    sendLines(engine, lines);
    auto out = collectUntilPong(engine);
    EXPECT_EQ(finishEngine(engine), 0);
    return out;
}

struct ResultCase {
    const char* name;
    std::vector<std::string> input;
    std::vector<std::string> output;
};
// Shown in the test's listing by its name instead of its bytes.
void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }

const ResultCase resultCases[] = {
    {"OpponentMatesAsBlack",
     {"new", "force", "usermove f2f3", "usermove e7e5", "usermove g2g4", "usermove d8h4"},
     {"0-1 {Black mates}"}},
    {"OpponentMatesAsWhite",
     {"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "usermove a1a8"},
     {"static eval: *", "1-0 {White mates}"}},
    {"OpponentStalemates",
     {"setboard k7/2K5/8/1Q6/8/8/8/8 w - - 0 1", "usermove b5b6"},
     {"static eval: *", "1/2-1/2 {Stalemate}"}},
    {"EngineMatesAsWhite",
     {"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "st 1", "go"},
     {"static eval: *", "move a1a8", "1-0 {White mates}"}},
    {"OpponentLeavesBareKings",
     {"setboard k7/8/8/8/8/8/1q6/K7 w - - 0 1", "usermove a1b2"},
     {"static eval: *", "1/2-1/2 {Draw by insufficient material}"}},
    {"OpponentLeavesAKnight",
     {"setboard k7/8/8/8/8/8/1r6/KN6 w - - 0 1", "usermove a1b2"},
     {"static eval: *", "1/2-1/2 {Draw by insufficient material}"}},
    {"ThirdRepetitionAfterTheOpponentsMove",
     {"setboard " + SHUTTLE + "0 1", "usermove g1h1", "usermove h1h2", "usermove h2h1", "usermove h1h2",
      "usermove h2h1"},
     {"static eval: *", "move a8b8", "move b8a8", "move a8b8", "move b8a8", "1/2-1/2 {Draw by repetition}"}},
    {"RepetitionTellsIcs",
     {"ics -", "setboard " + SHUTTLE + "0 1", "usermove g1h1", "usermove h1h2", "usermove h2h1", "usermove h1h2",
      "usermove h2h1"},
     {"static eval: *", "move a8b8", "move b8a8", "move a8b8", "move b8a8", "1/2-1/2 {Draw by repetition}",
      "tellics draw"}},
    // The rook goes back and forth, so the start position comes back with the engine's move.
    {"ThirdRepetitionByTheEnginesMove",
     {"ics -", "setboard " + SHUTTLE + "0 1", "usermove g1h1", "usermove h1g1", "usermove g1h1", "usermove h1g1"},
     {"static eval: *", "move a8b8", "move b8a8", "move a8b8", "move b8a8", "1/2-1/2 {Draw by repetition}",
      "tellics draw"}},
    {"EnginesCaptureLeavesBareKings",
     {"setboard 7k/8/6qK/8/8/8/8/8 w - - 0 1", "go"},
     {"static eval: *", "move h6g6", "1/2-1/2 {Draw by insufficient material}"}},
    // The king's only move takes the queen and stalemates; the bishop left cannot mate.
    {"EnginesStalemateAlsoAnnouncesTheMaterialDraw",
     {"setboard 7k/8/6qK/3B4/8/8/8/8 w - - 0 1", "go"},
     {"static eval: *", "move h6g6", "1/2-1/2 {Stalemate}", "1/2-1/2 {Draw by insufficient material}"}},
    // The same set-up twice: the first game's positions are not the second game's, and only the
    // start position's third appearance in the second game is a repetition.
    {"RepetitionCountsOnlyThePositionsOfThisGame",
     {"setboard " + SHUTTLE + "30 1", "usermove g1h1", "usermove h1g1", "new", "setboard " + SHUTTLE + "30 1",
      "usermove g1h1", "usermove h1g1", "usermove g1h1", "usermove h1g1"},
     {"static eval: *", "move a8b8", "move b8a8", "static eval: *", "move a8b8", "move b8a8", "move a8b8",
      "move b8a8", "1/2-1/2 {Draw by repetition}"}},
    {"HundredHalfMovesStillPlay",
     {"setboard " + SHUTTLE + "99 1", "usermove g1h1"},
     {"static eval: *", "move a8b8", "1/2-1/2 {Draw by 50-move-rule}"}},
    // a mate on the move that passes the limit is a mate
    {"MateOnTheHundredAndFirstHalfMove",
     {"setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 100 80", "st 1", "go"},
     {"static eval: *", "move a1a8", "1-0 {White mates}"}},
    {"HundredAndOneHalfMovesDraw",
     {"ics -", "setboard " + SHUTTLE + "100 1", "usermove g1h1"},
     {"static eval: *", "1/2-1/2 {Draw by 50-move-rule}", "tellics draw"}},
};

class GameEnd : public testing::TestWithParam<ResultCase> {};

TEST_P(GameEnd, AnnouncesExactlyTheResult) {
    auto out = playUntilPong(GetParam().input);
    // Only the lines the game end is judged by: thinking and time lines are the search's.
    std::vector<std::string> judged;
    for (const auto& line : out)
        if (line.rfind("move ", 0) == 0 || line.find(" {") != std::string::npos || line.rfind("static eval: ", 0) == 0 ||
            line == "tellics draw")
            judged.push_back(line);
    expectLines(judged, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Results, GameEnd, testing::ValuesIn(resultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Material that can still mate, however unlikely, is played on: bishop against bishop, and two
// knights against a bare king (a claim there is a false one for the interface).
TEST(GameEnd, MaterialThatCanStillMateIsPlayedOn) {
    for (const char* fen : {"k7/8/8/8/8/8/1r6/KB4b1 w - - 0 1", "k7/8/8/8/8/8/1r6/KNN5 w - - 0 1"}) {
        const auto out = playUntilPong({std::string("setboard ") + fen, "st 1", "usermove a1b2"});
        ASSERT_FALSE(out.empty()) << fen;
        EXPECT_TRUE(lineMatches("move *", out.back())) << fen << "\n" << joinLines(out);
        for (const auto& line : out) EXPECT_EQ(line.find("{Draw"), std::string::npos) << fen << ": " << line;
    }
}

// A resignation ends the game it was made in; a new position is a new game, and the engine
// plays it. The new position follows the resignation, as an interface sends it: a "force" that
// arrived while the first search still ran would end that search before it could resign.
TEST(Resignation, NewPositionAfterAResignationIsPlayed) {
    EngineProcess engine = startEngine(makeWorkDir(SMALL_HASH + "ponder = 0\nresign_count = 1\n"));
    sendLines(engine, {"xboard", "protover 2"});
    readUntil(engine, "feature done=1");
    sendLines(engine, {"st 1", "setboard k7/qq6/8/8/8/8/P7/K7 w - - 0 1", "go"});
    auto out = readUntil(engine, "resign");
    sendLines(engine, {"force", "setboard K7/8/8/8/8/8/5QQ1/k7 w - - 0 1", "go"});
    for (auto& line : collectUntilPong(engine)) out.push_back(std::move(line));
    EXPECT_EQ(finishEngine(engine), 0);
    std::vector<std::string> judged;
    for (const auto& line : out)
        if (line == "resign" || lineMatches("move *", line)) judged.push_back(line);
    expectLines(judged, {"resign", "move *"});
}

}  // namespace
