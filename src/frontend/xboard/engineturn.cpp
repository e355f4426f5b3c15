#include "frontend/xboard/engineturn.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "board/assertion.h"
#include "board/makemove.h"
#include "board/output.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/input.h"
#include "frontend/xboard/thinking.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/ttable.h"

namespace {

// The line that asserts a finished game names the line the check has always had.
constexpr int GAME_ENDED_ASSERTION_LINE = 147;

void announceDraw(Xboard& xb, const char* line) {
    printLine(line);
    if (xb.icsMode) printLine("tellics draw");
}

// chooseMove while the lines that arrive are watched: "?" ends the search with its move, the
// commands that change the game end it without one (xb.moveAbandoned).
Move thinkWatchingInput(Xboard& xb) {
    xb.moveAbandoned = false;
    xb.engine.searcher.main.moveNow = false;
    if (xb.whileThinking) watchInput(xb.whileThinking);
    const Move move = chooseMove(xb);
    if (xb.whileThinking) endInputWatch();
    xb.engine.searcher.main.moveNow = false;
    return move;
}

// Lines scores below the resign threshold; after resign_count of them in a row, resigns.
void resignationCount(Xboard& xb, int lastScore) {
    if (lastScore >= xb.engine.settings[RESIGN]) {
        xb.lowScoreCount = 0;
        return;
    }
    ++xb.lowScoreCount;
    if (xb.lowScoreCount >= xb.engine.settings[RESIGN_COUNT]) {
        printLine("resign");
        xb.resigned = true;
    }
    printLine(std::to_string(xb.lowScoreCount) + " " + std::to_string(xb.engine.settings[RESIGN_COUNT]));
}

}  // namespace

Move chooseMove(Xboard& xb) {
    Engine& engine = xb.engine;
    // 1. book
    const Move bookMove = bookMoveFor(engine, MoveList{});
    if (bookMove != NO_MOVE) {
        printLine("(book move)");
        return bookMove;
    }
    // 2.
    ++engine.game.movesOutOfBook;
    // 3. a forced move is played at once
    MoveList legal;
    legalMoves(engine.game.pos, legal);
    if (legal.count == 1) return legal.moves[0];
    // 4.-10. the searcher allocates the time and tells it first
    const SearchReporter lines = thinkingReporter(xb, 1);
    SearchLimits limits;
    limits.ownMove = true;
    limits.ownClock = &clockOf(engine.game.clocks, xb.engineColor);
    limits.bonusMoves = engine.settings[OUT_OF_BOOK_MOVES];
    limits.movesSinceBook = engine.game.movesOutOfBook;
    const SearchOutcome outcome = searchRun(engine.searcher, engine.game.pos, limits, &lines);
    printLine(std::to_string(outcome.score));
    // 11. a search ended without a move tells nothing about the game
    if (!xb.moveAbandoned) resignationCount(xb, outcome.score);
    return outcome.move;
}

void engineMove(Xboard& xb) {
    Engine& engine = xb.engine;
    Position& pos = engine.game.pos;
    // A finished game (a "go" after mate or stalemate) has no move to play.
    if (gameEnded(pos)) return;
    engine.searcher.main.stopSearch = false;
    // A position met before would find its own draw score in the table.
    if (earlierOccurrences(pos, 1, pos.hash_stack.size()) > 0) ttClear(engine.searcher.tt);
    const Move move = thinkWatchingInput(xb);
    clearKillers(engine.searcher.main.killerMoves);
    if (xb.moveAbandoned) return;
    if (drawTest(xb)) return;
    if (xb.resigned) return;
    printLine("move " + moveText(move, pos, Protocol::XBOARD));
    Clock& own = clockOf(engine.game.clocks, xb.engineColor);
    clockMoveDone(own);
    clockStop(own);
    clockStart(clockOf(engine.game.clocks, xb.engineColor ^ 1));
    makeMove(pos, move);
    xb.ignoreNextUndo = false;  // an "undo" from now on is meant for this game's moves
    xb.lastEngineMoveTime = nowSeconds();
    // a mate ends the game, even on the move that passes the fifty-move limit
    const bool mates = gameEnded(pos) && inCheck(pos);
    if (!mates && drawTest(xb)) return;
    if (gameEnded(pos)) announceResult(xb);
    announceInsufficientMaterial(xb);
}

bool drawTest(Xboard& xb) {
    switch (drawByRule(xb.engine.game)) {
        case DrawRule::REPETITION: announceDraw(xb, "1/2-1/2 {Draw by repetition}"); return true;
        case DrawRule::FIFTY_MOVES: announceDraw(xb, "1/2-1/2 {Draw by 50-move-rule}"); return true;
        case DrawRule::NONE: break;
    }
    return false;
}

void announceResult(Xboard& xb) {
    Position& pos = xb.engine.game.pos;
    engineAssert(gameEnded(pos), "gameEnded()", "misc", GAME_ENDED_ASSERTION_LINE);
    const bool white = pos.moving_side == WHITE;
    const Square king = bitScan(pos.board_desc[white ? WK : BK]);
    if (!isAttacked(pos, king))
        printLine("1/2-1/2 {Stalemate}");
    else
        printLine(white ? "0-1 {Black mates}" : "1-0 {White mates}");
}

bool announceInsufficientMaterial(Xboard& xb) {
    const bool drawn = insufficientMaterial(xb.engine.game.pos);
    if (drawn) printLine("1/2-1/2 {Draw by insufficient material}");
    return drawn;
}

void replyToOpponentMove(Xboard& xb) {
    if (announceInsufficientMaterial(xb)) return;
    engineMove(xb);
    if (xb.moveAbandoned || gameEnded(xb.engine.game.pos)) return;
    xb.ponderDue = xb.ponderEnabled;
}
