#include "frontend/engineturn.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "board/assertion.h"
#include "board/makemove.h"
#include "board/output.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/xboard/thinking.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/clock.h"
#include "search/ttable.h"

namespace {

// Occurrences of the current key among the positions 1 to num_halfmoves + 1 plies back, as
// far as the given number of history keys reaches; counting stops at the limit.
int earlierOccurrences(const Position& pos, int limit, std::size_t keys) {
    return keyOccurrences(pos, reversibleWindow(pos, keys), limit);
}

void announceDraw(Engine& engine, const char* line) {
    printLine(line);
    if (engine.icsMode) printLine("tellics draw");
}

// A lone minor piece cannot mate a bare king. Two knights can (with the defender's help), so
// the position is not dead and the interface would score a claim there as a false one.
bool onlyHarmlessMinors(const std::array<int, 12>& count, int offset) {
    const int bishops = count[offset + BISHOP], knights = count[offset + KNIGHT];
    return count[offset + QUEEN] == 0 && count[offset + ROOK] == 0 && count[offset + PAWN] == 0 &&
           bishops + knights == 1;
}

bool bare(const std::array<int, 12>& count, int offset) {
    return count[offset + QUEEN] + count[offset + BISHOP] + count[offset + KNIGHT] + count[offset + ROOK] +
               count[offset + PAWN] == 0;
}

void ponderUntilNextLine(Engine& engine) {
    startXboardBackgroundSearch(engine, engine.analyzeMode);
    std::string line = readCommandLine();
    searchStop(engine.searcher);
    engine.restartLine = std::move(line);
}

// chooseMove while the lines that arrive are watched: "?" ends the search with its move, the
// commands that change the game end it without one (engine.moveAbandoned).
Move thinkWatchingInput(Engine& engine) {
    engine.moveAbandoned = false;
    engine.searcher.main.moveNow = false;
    watchInput([&engine](const std::string& line) { return lineWhileThinking(engine, line); });
    const Move move = chooseMove(engine);
    endInputWatch();
    engine.searcher.main.moveNow = false;
    return move;
}

// Lines scores below the resign threshold; after resign_count of them in a row, resigns.
void resignationCount(Engine& engine, int lastScore) {
    if (lastScore >= engine.settings[RESIGN]) {
        engine.lowScoreCount = 0;
        return;
    }
    ++engine.lowScoreCount;
    if (engine.lowScoreCount >= engine.settings[RESIGN_COUNT]) {
        printLine("resign");
        engine.resigned = true;
    }
    printLine(std::to_string(engine.lowScoreCount) + " " + std::to_string(engine.settings[RESIGN_COUNT]));
}

}  // namespace

Move chooseMove(Engine& engine) {
    // 1. book
    const Move bookMove = bookMoveFor(engine, MoveList{});
    if (bookMove != NO_MOVE) {
        printLine("(book move)");
        return bookMove;
    }
    // 2.
    ++engine.movesOutOfBook;
    // 3. a forced move is played at once
    MoveList legal;
    legalMoves(engine.pos, legal);
    if (legal.count == 1) return legal.moves[0];
    // 4.
    printAllocation(allocateTime(engine.searcher.main, clockOf(engine.clocks, engine.engineColor),
                                 engine.settings[OUT_OF_BOOK_MOVES], engine.movesOutOfBook));
    // 5.-10.
    const SearchReporter lines = thinkingReporter(engine, 1);
    SearchLimits limits;
    limits.ownMove = true;
    const SearchOutcome outcome = searchRun(engine.searcher, engine.pos, limits, &lines);
    printLine(std::to_string(outcome.score));
    // 11. a search ended without a move tells nothing about the game
    if (!engine.moveAbandoned) resignationCount(engine, outcome.score);
    return outcome.move;
}

void engineMove(Engine& engine) {
    // A finished game (a "go" after mate or stalemate) has no move to play.
    if (gameEnded(engine.pos)) return;
    engine.searcher.main.stopSearch = false;
    // A position met before would find its own draw score in the table.
    if (earlierOccurrences(engine.pos, 1, engine.pos.hash_stack.size()) > 0) ttClear(engine.searcher.tt);
    const Move move = thinkWatchingInput(engine);
    clearKillers(engine.searcher.main.killerMoves);
    if (engine.moveAbandoned) return;
    if (drawTest(engine)) return;
    if (engine.resigned) return;
    printLine("move " + moveToString(move));
    Clock& own = clockOf(engine.clocks, engine.engineColor);
    clockMoveDone(own);
    clockStop(own);
    clockStart(clockOf(engine.clocks, engine.engineColor ^ 1));
    makeMove(engine.pos, move);
    engine.ignoreNextUndo = false;  // an "undo" from now on is meant for this game's moves
    engine.lastEngineMoveTime = nowSeconds();
    if (drawTest(engine)) return;
    if (gameEnded(engine.pos)) announceResult(engine);
    insufficientMaterial(engine);
}

bool drawTest(Engine& engine) {
    // Only this game's positions count: keys from before its set-up are another game's.
    const std::size_t keys = engine.pos.hash_stack.size();
    const std::size_t keysOfThisGame = keys - std::min(engine.gameHistoryStart, keys);
    if (earlierOccurrences(engine.pos, 2, keysOfThisGame) == 2) {
        announceDraw(engine, "1/2-1/2 {Draw by repetition}");
        return true;
    }
    if (engine.pos.num_halfmoves > 100) {
        announceDraw(engine, "1/2-1/2 {Draw by 50-move-rule}");
        return true;
    }
    return false;
}

void announceResult(Engine& engine) {
    engineAssert(gameEnded(engine.pos), "gameEnded()", "misc", __LINE__);
    const bool white = engine.pos.moving_side == WHITE;
    const Square king = bitScan(engine.pos.board_desc[white ? WK : BK]);
    if (!isAttacked(engine.pos, king))
        printLine("1/2-1/2 {Stalemate}");
    else
        printLine(white ? "0-1 {Black mates}" : "1-0 {White mates}");
}

bool insufficientMaterial(Engine& engine) {
    std::array<int, 12> count{};
    for (const std::uint8_t piece : engine.pos.mb)
        if (piece < 12) ++count[piece];
    const int white = 0, black = 6;
    const bool drawn = (bare(count, white) && bare(count, black)) ||
                       (bare(count, white) && onlyHarmlessMinors(count, black)) ||
                       (bare(count, black) && onlyHarmlessMinors(count, white));
    if (drawn) printLine("1/2-1/2 {Draw by insufficient material}");
    return drawn;
}

void replyToOpponentMove(Engine& engine) {
    if (insufficientMaterial(engine)) return;
    engineMove(engine);
    if (engine.moveAbandoned || gameEnded(engine.pos)) return;
    if (engine.ponderEnabled) ponderUntilNextLine(engine);
}
