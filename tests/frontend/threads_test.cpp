#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>

#include "board/makemove.h"
#include "board/position.h"
#include "frontend/xboard/protocol.h"
#include "movegen/legal.h"
#include "notation/notation.h"

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

bool isThinkingLine(const std::string& line) { return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])); }

std::vector<std::string> withoutThinking(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const auto& line : lines)
        if (!isThinkingLine(line)) kept.push_back(line);
    return kept;
}

// Ends the engine and expects a clean exit: status 0 and nothing on standard error (where a
// sanitizer would report a race).
void expectCleanEnd(EngineProcess& engine) {
    EXPECT_EQ(finishEngine(engine), 0);
    EXPECT_EQ(engine.errPending, "");
}

// Everything up to the end of a board printout, thinking lines left out.
std::vector<std::string> boardAfter(EngineProcess& engine) {
    sendLine(engine, "printboard");
    return withoutThinking(readUntil(engine, "[/current board]"));
}

TEST(Analysis, UsermoveAndUndoRestartTheSearchOnTheChangedPosition) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"post", "analyze"});
    EXPECT_TRUE(isThinkingLine(readUntilMatch(engine, "1 *").back()));
    sendLines(engine, {"usermove e2e4", "usermove e7e9"});
    readUntil(engine, "Illegal move: e7e9");
    sendLine(engine, "exit");
    auto board = boardAfter(engine);
    ASSERT_GE(board.size(), 20u);
    EXPECT_EQ(board[board.size() - 15], "....P...");
    EXPECT_EQ(board[board.size() - 4], "moving side: B");
    // Back in analysis, "undo" takes e2e4 back and thinking goes on.
    sendLines(engine, {"analyze", "undo"});
    sendLine(engine, "exit");
    board = boardAfter(engine);
    expectLines(std::vector<std::string>(board.end() - 20, board.end()), INITIAL_BOARD);
    expectCleanEnd(engine);
}

TEST(Analysis, PositionCommandsStopAndResumeTheSearch) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"analyze", "analyze", "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "perft 1", "new", "remove",
                       "printbb 4", "exit", "printbb 4"});
    const auto out = collectUntilPong(engine);
    const std::string rooks = "1 0 0 0 0 0 0 1 ";
    ASSERT_EQ(out.size(), 18u);
    EXPECT_TRUE(lineMatches("static eval: *", out[0]));
    EXPECT_TRUE(lineMatches("15 time: *", out[1]));
    EXPECT_EQ(out[9], rooks);
    EXPECT_EQ(out[17], rooks);
    expectCleanEnd(engine);
}

TEST(Analysis, QuitDuringTheSearchEndsWithStatusZero) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"post", "analyze"});
    readUntilMatch(engine, "2 *");
    sendLine(engine, "quit");
    expectCleanEnd(engine);
}

TEST(Analysis, EndOfInputDuringTheSearchEndsWithStatusZero) {
    EngineProcess engine = startReadyEngine();
    sendLine(engine, "analyze");
    expectCleanEnd(engine);
}

TEST(Pondering, PingDuringTheOpponentsTimeIsAnswered) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"new", "st 1", "usermove e2e4"});
    readUntilMatch(engine, "move *");
    sendLine(engine, "ping 42");
    const auto lines = readUntil(engine, "pong 42");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "pong 42");
    // The line that ended pondering went through the whole table: the game goes on.
    sendLine(engine, "usermove d2d4");
    EXPECT_TRUE(lineMatches("move *", readUntilMatch(engine, "move *").back()));
    sendLine(engine, "quit");
    expectCleanEnd(engine);
}

TEST(Pondering, EndOfInputWhilePonderingEndsWithStatusZero) {
    EngineProcess engine = startReadyEngine();
    sendLines(engine, {"new", "st 1", "usermove e2e4"});
    readUntilMatch(engine, "move *");
    expectCleanEnd(engine);
}

}  // namespace

namespace {

const std::string FOUR_THREADS = "hash_size = 16\nthreads = 4\n";

// The node counts of the first iterations of an analysis of the initial position.
std::vector<std::string> firstAnalysisNodes(EngineProcess& engine, int iterations) {
    sendLines(engine, {"new", "post", "analyze"});
    std::vector<std::string> nodes;
    for (const std::string& line : readUntilMatch(engine, std::to_string(iterations) + " *")) {
        if (!isThinkingLine(line)) continue;
        std::istringstream fields(line);
        std::string depth, score, time, count;
        fields >> depth >> score >> time >> count;
        nodes.push_back(depth + ":" + count);
    }
    // lines of deeper iterations may come until "exit" is read: the answer to a ping ends them
    sendLine(engine, "exit");
    collectUntilPong(engine);
    return nodes;
}

}  // namespace

// "cores" with a count outside 1 to 256 or none at all is refused on one line, and the search
// stays on one thread: its node counts are those of an engine that never got the command.
TEST(SearchThreads, RefusedCoresChangeNothing) {
    const std::string config = "gui_options = 1\nhash_size = 16\n";
    EngineProcess plain = startReadyEngine(config);
    const std::vector<std::string> single = firstAnalysisNodes(plain, 5);
    expectCleanEnd(plain);

    EngineProcess engine = startReadyEngine(config);
    for (const char* count : {"0", "-3", "99999", "abc", ""}) {
        const std::string line = std::string("cores ") + count;
        sendLine(engine, line);
        EXPECT_EQ(collectUntilPong(engine), std::vector<std::string>{"Error (value out of range): " + line}) << line;
    }
    EXPECT_EQ(firstAnalysisNodes(engine, 5), single);
    sendLine(engine, "cores 4");
    EXPECT_EQ(collectUntilPong(engine), std::vector<std::string>{});
    expectCleanEnd(engine);
}

// On four threads the engine plays both sides for a few moves, pondering in between: each move
// legal, each within its second (and a margin for a slow build), the game's board in step.
TEST(SearchThreads, FourThreadsPlayLegalMovesOnTimeWhilePondering) {
    buildProcessTables();
    Position game;
    setInitialPosition(game);
    EngineProcess engine = startReadyEngine(FOUR_THREADS);
    sendLines(engine, {"new", "hard", "st 1"});
    for (int ply = 0; ply < 6; ++ply) {
        const auto sent = std::chrono::steady_clock::now();
        sendLine(engine, "go");
        const std::string line = readUntilMatch(engine, "move *").back();
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(4)) << line;
        const Move move = findLegalMove(game, parseMove(game, line.substr(5)));
        ASSERT_NE(move, NO_MOVE) << line;
        makeMove(game, move);
    }
    sendLine(engine, "ping 7");
    readUntil(engine, "pong 7");
    const std::vector<std::string> board = boardAfter(engine);
    ASSERT_FALSE(board.empty());
    EXPECT_NE(std::find(board.begin(), board.end(), "hash: " + std::to_string(game.hash)), board.end());
    expectCleanEnd(engine);
}

// Analysis on four threads answers at once and stops cleanly on "exit" and on "quit".
TEST(SearchThreads, FourThreadAnalysisStopsOnExitAndQuit) {
    EngineProcess engine = startReadyEngine(FOUR_THREADS);
    const std::vector<std::string> nodes = firstAnalysisNodes(engine, 6);
    EXPECT_EQ(nodes.size(), 6u);
    EXPECT_EQ(boardAfter(engine), INITIAL_BOARD);
    sendLines(engine, {"analyze"});
    readUntilMatch(engine, "3 *");
    sendLine(engine, "quit");
    expectCleanEnd(engine);
}
