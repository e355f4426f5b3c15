/*
 * Handlers for the developer's commands, each acting on the live game in xb.engine rather than on
 * a copy. Most only read the position and print; divide makes and unmakes each move on it. The
 * benchmark is the exception: it overwrites the board and clears the search tables, so it ends by
 * marking a new game start. Perft and divide run through countWatchingInput, which keeps input
 * served during a long count.
 */
#include "frontend/xboard/diagnostics.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/output.h"
#include "board/position.h"
#include "eval/benchpositions.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "eval/see.h"
#include "frontend/xboard/protocol.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/clock.h"

namespace {

std::int64_t nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

// Counting runs on the loop's thread; meanwhile "quit" and the end of input end the process,
// and every other line waits for the count to finish.
template <typename Work>
void countWatchingInput(Xboard& xb, Work work) {
    // With no whileCounting callback set, the work runs unwatched. The watch is opened and closed
    // under the same test, so the two calls stay paired.
    if (xb.whileCounting) watchInput(xb.whileCounting);
    work();
    if (xb.whileCounting) endInputWatch();
}

}  // namespace

void handlePrintboard(Xboard& xb, const CommandLine&) {
    checkConsistency(xb.engine.game.pos);
    printBoard(xb.engine.game.pos);
}

void handleTestUnderAtk(Xboard& xb, const CommandLine&) {
    const int attacker = xb.engine.game.pos.moving_side ^ 1;
    printLine(std::string("Squares under attack by ") + (attacker == WHITE ? "WHITE" : "BLACK") + ":");
    // Ranks run from 7 down to 0, so the eighth rank is printed first and the board appears from
    // White's side.
    for (int rank = 7; rank >= 0; --rank) {
        std::string row;
        for (int file = 0; file < 8; ++file) {
            const Square s = makeSquare(file, rank);
            // Squares holding the attacker's own men are shown as '.', even where another of its
            // men covers them.
            row += colorOf(xb.engine.game.pos.mb[s]) != attacker && isAttacked(xb.engine.game.pos, s) ? 'x' : '.';
        }
        printLine(row);
    }
}

void handlePerft(Xboard& xb, const CommandLine& command) {
    // A negative depth counts as 0. For the timing, 2,500,000 microseconds become 2.5 secs, and
    // 1,000,000 nodes in that time print as 400,000 moves per sec.
    const int depth = std::max(readLenientInt(command.rest), 0);
    const std::int64_t t0 = nowMicroseconds();
    std::uint64_t nodes = 0;
    countWatchingInput(xb, [&] { nodes = perft(xb.engine.game.pos, depth); });
    const std::int64_t t1 = nowMicroseconds();
    const double secs = double(t1 - t0) / 1000000;
    printLine(std::to_string(nodes) + " time: " + formatDouble(secs) + " secs. " +
              formatDouble(double(nodes) / secs) + " moves per sec.");
}

void handleDivide(Xboard& xb, const CommandLine& command) {
    const int depth = readLenientInt(command.rest);
    std::vector<Move> moves;
    int counted = 0;
    // A depth below 1, or a false result from the generator, skips the count and leaves the
    // summary at "NumMoves: 0".
    if (depth >= 1 && generateMoveVector(xb.engine.game.pos, moves)) countWatchingInput(xb, [&] {
        for (const Move move : moves) {
            makeMove(xb.engine.game.pos, move);
            const std::uint64_t paths = perft(xb.engine.game.pos, depth - 1);
            // A move with a count of 0 gets no line and isn't added, so NumMoves equals the number
            // of lines printed, not moves.size().
            if (paths != 0) {
                printLine(moveText(move, xb.engine.game.pos, Protocol::XBOARD) + ": " + std::to_string(paths));
                ++counted;
            }
            // Must run for skipped moves too, or the next move would be made on the wrong
            // position.
            unmakeMove(xb.engine.game.pos);
        }
    });
    printLine("Done. NumMoves: " + std::to_string(counted));
}

void handlePrintbb(Xboard& xb, const CommandLine& command) {
    const int layer = readLenientInt(command.rest);
    // The number indexes board_desc directly, so anything outside 0 to LAYER_COUNT - 1 is dropped
    // without a message.
    if (layer >= 0 && layer < LAYER_COUNT) printbb(xb.engine.game.pos.board_desc[layer]);
}

void handleCheck(Xboard& xb, const CommandLine&) { checkConsistency(xb.engine.game.pos); }

void handleGetreadings(Xboard& xb, const CommandLine&) {
    printLine("White clock: " + formatDouble(clockRemaining(*xb.engine.game.clocks.whiteClock)));
    printLine("Black clock: " + formatDouble(clockRemaining(*xb.engine.game.clocks.blackClock)));
}

void handleEval(Xboard& xb, const CommandLine&) {
    printfLine("static eval: %d", evaluate(xb.engine.game.pos, xb.engine.searcher.main.pawns, -99999, 99999, ALL_ONES, ALL_ONES));
}

void handleSee(Xboard& xb, const CommandLine& command) {
    printfLine("%d", seeCommandValue(xb.engine.game.pos, readLenientInt(command.rest)));
}

void handleBench(Xboard& xb, const CommandLine&) {
    printLine("Starting benchmark.");
    // The transposition table, killers and pawn hash are emptied once, before the first position.
    // Later positions still find what earlier ones stored, so the order of benchPositions can
    // affect the node total.
    ttClear(xb.engine.searcher.tt);
    clearKillers(xb.engine.searcher.main.killerMoves);
    clearPawnHashKeys(xb.engine.searcher.main.pawns);
    const double t0 = nowSeconds();
    double total = 0.0;
    // The positions are orthodox ones: their castling fields are read so in a Chess960 game too.
    const bool chess960 = std::exchange(xb.engine.game.pos.chess960, false);
    for (const char* fen : benchPositions) {
        printLine(std::string("Analyzing position: ") + fen);
        setBoardFromFEN(xb.engine.game.pos, fen);
        xb.playing = false;
        if (!searchStart(xb.engine.searcher, xb.engine.game.pos, benchmarkSearch(), nullptr)) printLine(noSearchThreadWarning);
        // Waiting here keeps the searches one after another on the shared position, and lets
        // nodeCount be read once the search is over.
        searchWait(xb.engine.searcher);
        total += double(xb.engine.searcher.main.nodeCount);
    }
    const double secs = nowSeconds() - t0;
    printLine("Benchmark completed. Took " + formatDouble(secs) + " seconds. Nodes searched: " +
              formatDouble(total) + ". NPS: " + formatDouble(total / secs));
    // Put back after the last FEN is read, so the game's variant survives the benchmark although
    // its position doesn't.
    xb.engine.game.pos.chess960 = chess960;
    markGameStart(xb.engine.game);  // the board holds the last benchmark position
}

void handleTmp(Xboard& xb, const CommandLine&) { printbb(attackMap(xb.engine.game.pos, WHITE)); }
