/*
 * Answers the typed diagnostic commands by reading the shared Engine and printing one line or a
 * board at a time. Perft and divide work on the game's own position, undoing what they play, and
 * run inside countWatchingInput so that input is still heard while they count. The benchmark is
 * the exception: it clears the search tables and replaces the board, so the game that was in
 * progress is gone afterwards.
 */
#include "frontend/diagnostics.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/output.h"
#include "board/position.h"
#include "eval/benchpositions.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "eval/see.h"
#include "frontend/commands.h"
#include "frontend/protocol.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/clock.h"

namespace {

// Wall time in whole microseconds; perft uses only the difference of two readings, so the epoch
// does not matter.
std::int64_t nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

// Counting runs on the loop's thread; meanwhile "quit" and the end of input end the process,
// and every other line waits for the count to finish.
template <typename Work>
void countWatchingInput(Engine& engine, Work work) {
    // The callback's result tells the watcher whether the line waits for the command loop. The
    // watch must surround the whole of the work and be ended before the handler returns.
    watchInput([&engine](const std::string& line) { return lineWhileCounting(engine, line); });
    work();
    endInputWatch();
}

}  // namespace

void handlePrintboard(Engine& engine, const CommandLine&) {
    checkConsistency(engine.pos);
    printBoard(engine.pos);
}

// The attacker is the side not to move. A square is marked 'x' when that side attacks it and none
// of its own pieces stands there, so pieces it merely protects show as '.'. Rank 8 is printed
// first.
void handleTestUnderAtk(Engine& engine, const CommandLine&) {
    const int attacker = engine.pos.moving_side ^ 1;
    printLine(std::string("Squares under attack by ") + (attacker == WHITE ? "WHITE" : "BLACK") + ":");
    for (int rank = 7; rank >= 0; --rank) {
        std::string row;
        for (int file = 0; file < 8; ++file) {
            const Square s = makeSquare(file, rank);
            row += colorOf(engine.pos.mb[s]) != attacker && isAttacked(engine.pos, s) ? 'x' : '.';
        }
        printLine(row);
    }
}

void handlePerft(Engine& engine, const CommandLine& command) {
    // A negative depth counts as 0.
    const int depth = std::max(readLenientInt(command.rest), 0);
    const std::int64_t t0 = nowMicroseconds();
    std::uint64_t nodes = 0;
    countWatchingInput(engine, [&] { nodes = perft(engine.pos, depth); });
    const std::int64_t t1 = nowMicroseconds();
    // Microseconds to seconds: a difference of 2500000 gives 2.5.
    const double secs = double(t1 - t0) / 1000000;
    printLine(std::to_string(nodes) + " time: " + formatDouble(secs) + " secs. " +
              formatDouble(double(nodes) / secs) + " moves per sec.");
}

void handleDivide(Engine& engine, const CommandLine& command) {
    const int depth = readLenientInt(command.rest);
    std::vector<Move> moves;
    int counted = 0;
    // A depth below 1 skips the generation altogether, and the closing line then reports 0 moves.
    if (depth >= 1 && generateMoveVector(engine.pos, moves)) countWatchingInput(engine, [&] {
        for (const Move move : moves) {
            makeMove(engine.pos, move);
            const std::uint64_t paths = perft(engine.pos, depth - 1);
            // A move with no paths below it is neither printed nor counted: at depth 2, a move
            // that gives mate leaves no reply and so does not appear.
            if (paths != 0) {
                printLine(moveToString(move) + ": " + std::to_string(paths));
                ++counted;
            }
            // Has to run for skipped moves too, since the next move in the list belongs to the
            // position before this one.
            unmakeMove(engine.pos);
        }
    });
    printLine("Done. NumMoves: " + std::to_string(counted));
}

void handlePrintbb(Engine& engine, const CommandLine& command) {
    const int layer = readLenientInt(command.rest);
    // The number indexes board_desc directly, so one outside 0 to LAYER_COUNT - 1 prints nothing.
    if (layer >= 0 && layer < LAYER_COUNT) printbb(engine.pos.board_desc[layer]);
}

void handleCheck(Engine& engine, const CommandLine&) { checkConsistency(engine.pos); }

void handleGetreadings(Engine& engine, const CommandLine&) {
    printLine("White clock: " + formatDouble(clockRemaining(*engine.clocks.whiteClock)));
    printLine("Black clock: " + formatDouble(clockRemaining(*engine.clocks.blackClock)));
}

void handleEval(Engine& engine, const CommandLine&) {
    printfLine("static eval: %d", evaluate(engine.pos, engine.searcher.main.pawns, -99999, 99999, ALL_ONES, ALL_ONES));
}

void handleSee(Engine& engine, const CommandLine& command) {
    printfLine("%d", seeCommandValue(engine.pos, readLenientInt(command.rest)));
}

void handleBench(Engine& engine, const CommandLine&) {
    printLine("Starting benchmark.");
    // Cleared once, before the clock starts, so that earlier games do not influence the node
    // counts. The positions then share the tables, and their order is part of the result.
    ttClear(engine.searcher.tt);
    clearKillers(engine.searcher.main.killerMoves);
    clearPawnHashKeys(engine.searcher.main.pawns);
    const double t0 = nowSeconds();
    double total = 0.0;
    for (const char* fen : benchPositions) {
        printLine(std::string("Analyzing position: ") + fen);
        setBoardFromFEN(engine.pos, fen);
        engine.playing = false;
        if (!searchStart(engine.searcher, engine.pos, benchmarkSearch(), nullptr)) printLine(noSearchThreadWarning);
        // The search works in the background; waiting here keeps the next position from being set
        // up under it and lets its node count be read when final.
        searchWait(engine.searcher);
        total += double(engine.searcher.main.nodeCount);
    }
    const double secs = nowSeconds() - t0;
    printLine("Benchmark completed. Took " + formatDouble(secs) + " seconds. Nodes searched: " +
              formatDouble(total) + ". NPS: " + formatDouble(total / secs));
    markGameStart(engine);  // the board holds the last benchmark position
}

void handleTmp(Engine& engine, const CommandLine&) { printbb(attackMap(engine.pos, WHITE)); }
