// Chess960 through the binary: xboard's variant fischerandom (offered with the interface's
// settings) and UCI's UCI_Chess960; castling on both wings written and read in each protocol's
// notation, refused set-ups, the way back to orthodox chess, perft and divide.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

const std::string GUI_CONFIG = "gui_options = 1\nhash_size = 16\n";

// White mates at once by castling and by nothing else. King-side the king stays on g1 and the
// rook comes to f1; queen-side the king steps from b1 to c1, where its plain step goes too, and
// the rook comes to d1. The fields are X-FEN's and Shredder-FEN's for the same rights.
const std::string KING_SIDE_MATE = "4rkr1/4p1p1/8/8/8/8/8/6KR w K - 0 1";
const std::string KING_SIDE_MATE_SHREDDER = "4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1";
const std::string QUEEN_SIDE_MATE = "2rkr3/2p1p3/8/8/8/8/8/RK6 w Q - 0 1";
const std::string QUEEN_SIDE_MATE_SHREDDER = "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1";
// Castling fields that name a file with no rook, or two rooks on the king's side.
const std::string NO_ROOK_THERE = "4rkr1/4p1p1/8/8/8/8/8/6KR w G - 0 1";
const std::string TWO_KING_SIDE_ROOKS = "4k3/8/8/8/8/8/8/4K1RR w HG - 0 1";
// Black to move with rights to the rooks on b and h: the side and the castlings must survive a
// take-back across a new game.
const std::string OFF_CORNER_ROOKS = "1rk4r/pp3ppp/8/8/2b5/8/PP3PPP/1RK4R b HBhb - 0 1";
const std::string ORTHODOX_CASTLINGS = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

// One exchange with the engine: the lines sent, then the lines expected back, the engine's chat
// around its own move left out. Patterns as fits reads them; with `inOrder` the expected lines
// need only appear in that order among the others (the lines of divide, whose order is the
// generator's).
struct Step {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    bool inOrder = false;
};

bool isChat(const std::string& line) {
    return line.rfind("Time allocated", 0) == 0 || line.rfind("(", 0) == 0 ||
           line.find_first_not_of("-0123456789") == std::string::npos;
}

// What the engine answered to the step's lines: xboard's up to the "pong" of a "ping"; UCI's up to
// "readyok" and the "bestmove" of each "go".
using Answer = std::vector<std::string> (*)(EngineProcess& engine, const Step& step);

std::vector<std::string> xboardAnswer(EngineProcess& engine, const Step&) { return collectUntilPong(engine); }

std::vector<std::string> uciAnswer(EngineProcess& engine, const Step& step) {
    sendLine(engine, "isready");
    std::vector<std::string> lines = readUntil(engine, "readyok");
    if (!lines.empty()) lines.pop_back();
    const auto count = [](const std::vector<std::string>& texts, const std::string& pattern) {
        return std::count_if(texts.begin(), texts.end(), [&](const std::string& text) { return fits(pattern, text); });
    };
    while (count(lines, "bestmove *") < count(step.lines, "go *")) {
        const std::vector<std::string> more = readUntil(engine, "bestmove", true);
        if (more.empty()) break;
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

void expectStep(EngineProcess& engine, const Step& step, Answer answerOf) {
    SCOPED_TRACE(step.what);
    sendLines(engine, step.lines);
    std::vector<std::string> answer;
    for (const std::string& line : answerOf(engine, step))
        if (!isChat(line)) answer.push_back(line);
    std::size_t found = 0;
    for (std::size_t i = 0; i < answer.size() && found < step.expected.size(); ++i)
        if (fits(step.expected[found], answer[i])) ++found;
        else if (!step.inOrder) break;
    const bool whole = step.inOrder || answer.size() == step.expected.size();
    EXPECT_TRUE(found == step.expected.size() && whole)
        << "expected:\n" << joinLines(step.expected) << "got:\n" << joinLines(answer);
}

void playSteps(EngineProcess& engine, Answer answerOf, const std::vector<Step>& steps) {
    for (const Step& step : steps) expectStep(engine, step, answerOf);
    EXPECT_EQ(finishEngine(engine), 0);
}

TEST(Chess960, XboardPlaysFischerRandomWhereItIsOffered) {
    EngineProcess engine = startEngine(makeWorkDir(GUI_CONFIG));
    sendLines(engine, {"xboard", "protover 2"});
    readUntil(engine, "feature done=1");
    playSteps(engine, xboardAnswer, {
        // First, as a "new" just after an engine move makes the next "undo" one to ignore.
        {"a move taken back across a new game keeps its castlings and side to move",
         {"force", "variant fischerandom", "setboard " + OFF_CORNER_ROOKS, "usermove a7a6", "new", "undo", "perft 3", "divide 1"},
         {"static eval: *", "15579 time: *", "Done. NumMoves: 29"},
         true},
        {"castling is written as O-O and O-O-O",
         {"easy", "st 1", "variant fischerandom", "setboard " + KING_SIDE_MATE, "divide 1",
          "setboard " + QUEEN_SIDE_MATE, "divide 1"},
         {"static eval: *", "O-O: 1", "Done. NumMoves: 12", "static eval: *", "O-O-O: 1", "b1c1: 1",
          "Done. NumMoves: 12"},
         true},
        {"the engine castles king-side", {"setboard " + KING_SIDE_MATE_SHREDDER, "post", "go"},
         {"static eval: *", "1 * O-O ", "move O-O", "1-0 {White mates}"},
         true},
        {"and queen-side", {"nopost", "setboard " + QUEEN_SIDE_MATE, "go"},
         {"static eval: *", "move O-O-O", "1-0 {White mates}"}},
        {"O-O is read", {"force", "setboard " + KING_SIDE_MATE, "usermove O-O"},
         {"static eval: *", "1-0 {White mates}"}},
        {"so is the king's step to its castled square", {"setboard " + KING_SIDE_MATE, "usermove g1g1"},
         {"static eval: *", "1-0 {White mates}"}},
        {"and the king taking its rook", {"setboard " + QUEEN_SIDE_MATE_SHREDDER, "usermove b1a1"},
         {"static eval: *", "1-0 {White mates}"}},
        {"a step another move makes too is that move", {"setboard " + QUEEN_SIDE_MATE, "usermove b1c1"},
         {"static eval: *"}},
        {"taken back, O-O-O mates", {"undo", "usermove O-O-O"}, {"1-0 {White mates}"}},
        {"a castling field naming no rook, or two king-side rooks, is refused and the board kept",
         {"setboard " + KING_SIDE_MATE, "setboard " + NO_ROOK_THERE, "setboard " + TWO_KING_SIDE_ROOKS,
          "usermove O-O"},
         {"static eval: *", "tellusererror Illegal position", "tellusererror Illegal position",
          "1-0 {White mates}"}},
        {"perft", {"setboard bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "perft 4"},
         {"static eval: *", "326672 time: *"}},
        {"perft with the rooks on b and g",
         {"setboard 1r2k1r1/pbppqppp/1p2pn2/8/8/1P2PN2/PBPPQPPP/1R2K1R1 w GBgb - 0 1", "perft 3"},
         {"static eval: *", "54360 time: *"}},
        {"after new the game is orthodox: castling is the king's step",
         {"new", "force", "setboard " + ORTHODOX_CASTLINGS, "divide 1", "usermove O-O"},
         {"static eval: *", "e1g1: 1", "e1c1: 1", "Done. NumMoves: 26", "Illegal move: O-O"},
         true},
        {"variant normal is orthodox too",
         {"variant fischerandom", "variant normal", "setboard " + ORTHODOX_CASTLINGS, "usermove O-O"},
         {"static eval: *", "Illegal move: O-O"}},
    });
}

// Without the interface's settings nothing changes: the feature line offers orthodox chess only
// and Chess960 is refused as every other variant.
TEST(Chess960, XboardRefusesFischerRandomWhereItIsNotOffered) {
    EngineProcess engine = startEngine(makeWorkDir(SMALL_HASH));
    sendLines(engine, {"xboard", "protover 2"});
    const std::vector<std::string> handshake = readUntil(engine, "feature done=1");
    ASSERT_GE(handshake.size(), 2u);
    EXPECT_EQ(handshake[handshake.size() - 2], FEATURE_LINE);
    playSteps(engine, xboardAnswer, {
        {"refused", {"variant fischerandom"}, {"Error (variant not supported): variant fischerandom"}},
        {"and castling stays the king's step", {"force", "setboard " + ORTHODOX_CASTLINGS, "usermove O-O", "usermove e1g1"},
         {"static eval: *", "Illegal move: O-O"}},
    });
}

TEST(Chess960, UciCastlesAsTheKingTakingItsRook) {
    EngineProcess engine = startEngine(makeWorkDir(SMALL_HASH));
    sendLine(engine, "uci");
    readUntil(engine, "uciok");
    const std::string mated = "bestmove 0000";
    playSteps(engine, uciAnswer, {
        {"the option is off at first: e1h1 is no move",
         {"position fen " + ORTHODOX_CASTLINGS + " moves e1h1"},
         {"info string illegal move e1h1, the moves from it on are ignored"}},
        {"the engine castles king-side",
         {"setoption name UCI_Chess960 value true", "position fen " + KING_SIDE_MATE, "go depth 3"},
         {"info depth 1 * pv g1h1", "info depth 2 * pv g1h1", "info depth 3 * pv g1h1", "info nodes *",
          "bestmove g1h1"}},
        {"and queen-side", {"position fen " + QUEEN_SIDE_MATE_SHREDDER, "go depth 1"},
         {"info depth 1 * pv b1a1", "info nodes *", "bestmove b1a1"}},
        {"both are read", {"position fen " + KING_SIDE_MATE_SHREDDER + " moves g1h1", "go depth 1",
                           "position fen " + QUEEN_SIDE_MATE + " moves b1a1", "go depth 1"},
         {"info depth 0 score mate 0", mated, "info depth 0 score mate 0", mated}},
        {"the king's step b1c1 is not the castling", {"position fen " + QUEEN_SIDE_MATE + " moves b1c1", "go depth 1"},
         {"info depth 1 *", "info nodes *", "bestmove *"}},
        {"a refused castling field keeps the position",
         {"position fen " + KING_SIDE_MATE + " moves g1h1", "position fen " + NO_ROOK_THERE,
          "position fen " + TWO_KING_SIDE_ROOKS, "go depth 1"},
         {"info string illegal position, the previous one is kept: " + NO_ROOK_THERE,
          "info string illegal position, the previous one is kept: " + TWO_KING_SIDE_ROOKS,
          "info depth 0 score mate 0", mated}},
        {"orthodox chess again when it is turned off",
         {"setoption name UCI_Chess960 value false", "position fen " + ORTHODOX_CASTLINGS + " moves e1h1",
          "position fen " + ORTHODOX_CASTLINGS + " moves e1g1 e8c8"},
         {"info string illegal move e1h1, the moves from it on are ignored"}},
        {"a value that is no check is refused", {"setoption name UCI_Chess960 value yes"},
         {"info string refused: UCI_Chess960 cannot be yes (type check default false)"}},
    });
}

}  // namespace
