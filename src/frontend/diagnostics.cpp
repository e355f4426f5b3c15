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
#include "frontend/protocol.h"
#include "frontend/state.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "movegen/legal.h"
#include "notation/notation.h"
#include "search/background.h"
#include "search/clock.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/ttable.h"

namespace {

std::int64_t nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void handlePrintboard(const CommandLine&) {
    checkConsistency();
    printBoard();
}

void handleTestUnderAtk(const CommandLine&) {
    const int attacker = moving_side ^ 1;
    printLine(std::string("Squares under attack by ") + (attacker == WHITE ? "WHITE" : "BLACK") + ":");
    for (int rank = 7; rank >= 0; --rank) {
        std::string row;
        for (int file = 0; file < 8; ++file) {
            const Square s = makeSquare(file, rank);
            row += colorOf(mb[s]) != attacker && isAttacked(s) ? 'x' : '.';
        }
        printLine(row);
    }
}

void handlePerft(const CommandLine& command) {
    const int depth = std::max(readLenientInt(command.rest), 0);
    const std::int64_t t0 = nowMicroseconds();
    const std::uint64_t nodes = perft(depth);
    const std::int64_t t1 = nowMicroseconds();
    const double secs = double(t1 - t0) / 1000000;
    printLine(std::to_string(nodes) + " time: " + formatDouble(secs) + " secs. " +
              formatDouble(double(nodes) / secs) + " moves per sec.");
}

void handleDivide(const CommandLine& command) {
    const int depth = readLenientInt(command.rest);
    std::vector<Move> moves;
    int counted = 0;
    if (depth >= 1 && generateMoveVector(moves)) {
        for (const Move move : moves) {
            makeMove(move);
            const std::uint64_t paths = perft(depth - 1);
            if (paths != 0) {
                printLine(moveToString(move) + ": " + std::to_string(paths));
                ++counted;
            }
            unmakeMove();
        }
    }
    printLine("Done. NumMoves: " + std::to_string(counted));
}

void handlePrintbb(const CommandLine& command) {
    const int layer = readLenientInt(command.rest);
    if (layer >= 0 && layer < LAYER_COUNT) printbb(board_desc[layer]);
}

void handleCheck(const CommandLine&) { checkConsistency(); }

void handleGetreadings(const CommandLine&) {
    printLine("White clock: " + formatDouble(clockRemaining(*whiteClock)));
    printLine("Black clock: " + formatDouble(clockRemaining(*blackClock)));
}

void handleEval(const CommandLine&) {
    printfLine("static eval: %d", evaluate(-99999, 99999, ALL_ONES, ALL_ONES));
}

void handleSee(const CommandLine& command) {
    printfLine("%d", seeCommandValue(readLenientInt(command.rest)));
}

void handleBench(const CommandLine&) {
    printLine("Starting benchmark.");
    benchMode = true;
    const bool posting = postThinking;
    postThinking = false;
    ttClear();
    clearKillers();
    clearPawnHashKeys();
    const double t0 = nowSeconds();
    double total = 0.0;
    for (const char* fen : benchPositions) {
        printLine(std::string("Analyzing position: ") + fen);
        setBoardFromFEN(fen);
        startBackgroundSearch();
        waitBackgroundSearch();
        total += double(nodeCount);
    }
    const double secs = nowSeconds() - t0;
    printLine("Benchmark completed. Took " + formatDouble(secs) + " seconds. Nodes searched: " +
              formatDouble(total) + ". NPS: " + formatDouble(total / secs));
    benchMode = false;
    postThinking = posting;
    markGameStart();  // the board holds the last benchmark position
}

void handleTmp(const CommandLine&) { printbb(attackMap(WHITE)); }
