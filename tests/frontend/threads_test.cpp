#include <gtest/gtest.h>

#include <cctype>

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
