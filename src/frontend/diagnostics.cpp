#include "frontend/diagnostics.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/output.h"
#include "board/position.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "eval/see.h"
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

// The benchmark's positions, searched in this order.
constexpr std::array<std::string_view, 100> benchPositions{{
    "4k3/p1P3p1/2q1np1p/3N4/8/1Q3PP1/6KP/8 w - -",
    "1rr1nbk1/5ppp/3p4/1q1PpN2/np2P3/5Q1P/P1BB1PP1/2R1R1K1 w - -",
    "6rk/1p1br2p/pqp5/3pNP2/3Pp3/P5PR/5PKR/Q7 w - -",
    "r1b5/4k3/p7/3p1n2/3Bp3/2P2r1P/PPBK1P2/4R2R w - -",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - -",
    "r4rk1/pp4pp/2nqb3/3p4/8/2NB4/PP1Q1PPP/4RRK1 w - -",
    "3rk1r1/3b1p1p/p2BpQ2/8/2q5/2P5/PP3PPP/3R2K1 b - -",
    "2kr1b1R/1b3pp1/p2pp3/1pq3P1/2nQPP2/P1N5/1PP1BB2/1K6 w - -",
    "2nq2k1/2r3pp/p1p1rp2/PpQ1N3/1P1PR3/8/5PPP/2R3K1 w - -",
    "5r1k/p6p/1p1p1qp1/2pQpr2/8/2PP2P1/PP2RPKP/5R2 b - -",
    "r2qr1k1/pp3pbp/3p1np1/2pP1bB1/2P1N3/3Q1PN1/PP4PP/R4RK1 b - -",
    "2kr4/1bpr3p/4R3/1pQ5/8/6B1/3q2PP/2R4K w - -",
    "r4rk1/1pbb2pp/p1p1p2q/2Pp4/1P1Pn3/P3B2P/2Q1BPP1/R4RNK b - -",
    "r1k4r/ppp1b3/5Npp/4pb1Q/8/1B2B3/PqP2PPP/2RR2K1 w - -",
    "r2q2rk/p3bp1p/4b1p1/3pP2R/1p1B4/3BQ3/PPP3PP/5R1K w - -",
    "r1bn1rk1/pp3p1p/6p1/2bR2N1/2B2B2/q1P1P3/2Q2PPP/4K2R w K -",
    "rbbq1rk1/p3nppp/1p2p3/8/1B1pN3/P2B4/1P3PPP/2RQ1RK1 w - -",
    "rnbq1rk1/pp2b1pp/5n2/2pPp3/2P1N3/3B1N2/PP4PP/R1BQK2R w KQ -",
    "b3r3/q2B2k1/3Q2p1/1p5p/3pP3/5P2/1p4PP/5RK1 b - -",
    "rn1q1rk1/pp3p1p/2p5/3p4/5Q1P/2NP3R/PPP3P1/4RK2 w - -",
    "8/p5Q1/2ppq2p/3n1ppk/3B4/2P2P1P/P5P1/6K1 w - -",
    "3r1rk1/p1p1qp1p/2p1b1p1/8/P2PRP2/2P1NQ2/6PP/R5K1 w - -",
    "6k1/pr3ppp/1p3qn1/5NQ1/2p5/8/P4PPP/4R1K1 w - -",
    "r3kb1r/2q2p2/3p4/ppp1n1B1/P6P/1B3pQ1/1PP3b1/2KRR3 w kq -",
    "r2r1bk1/3qp2p/3pp1p1/p2n2N1/2N3Q1/BP4P1/P4PP1/2R3K1 w - -",
    "r1b2nk1/2qn1p1p/1ppR2p1/8/1PP1NP2/4r1PP/1Q2N1B1/3R2K1 w - -",
    "8/5pk1/3q2p1/8/7P/5Q1K/6B1/6b1 b - -",
    "3r1rk1/1pq1nppp/p7/2pB3Q/P4P2/1P2P3/6PP/2RR2K1 w - -",
    "kn5r/p2r2p1/1pqBp1np/1Q1pPp2/R2P4/1N6/2P2PPP/R5K1 w - -",
    "r1b1rbk1/7p/2p1pBp1/p2pP1P1/5P2/1PqB4/P1P1Q3/1K4RR w - -",
    "r2rn1k1/1bqn1ppp/p7/2bpP1P1/1p1N1Q2/1P3B2/PBP1NR1P/3R2K1 w - -",
    "4n1q1/1k1b4/2p4R/2Pp4/1p1N1rpQ/3B4/PPP2P2/2K5 w - -",
    "4k2r/1bqnbppp/p3p3/1p2P1N1/2r2BB1/8/PPP3PP/R2Q1R1K w k -",
    "r2q1rk1/pp2pp2/3pb3/3Qb2R/4P1p1/1BN1Bn2/PPP2P2/2K4R w - -",
    "1r3rk1/6p1/p1pb1qPp/3p4/4nPR1/2N4Q/PPP4P/2K1BR2 b - -",
    "r2qnr2/pp3kbQ/2npb1p1/2pN1pP1/4P3/8/PPP1BP2/R1B1K1NR w KQ -",
    "8/5k1p/5PpB/3PR3/2r4P/1p3K2/2b5/8 b - -",
    "r1b1r1kb/p1qn1pnp/2p1p1p1/4P1N1/2p1NPP1/4B3/PPPQ3P/3RK2R w K -",
    "1rr3k1/4ppb1/2q1bnp1/1p2B1Q1/6P1/2p2P2/2P1B2R/2K4R w - -",
    "2r2rk1/1bq2ppp/p7/1p1pNN2/1b1PnB2/3Q3P/PP3PP1/R3R1K1 w - -",
    "r2qn1k1/1p1b3p/2pp1b2/6pQ/p1P1P3/P1N3PB/1P6/3R1R1K w - -",
    "r4k1r/pp2pp2/3p1b2/q2PnQpp/3N4/1BP3P1/PP3PP1/3RR1K1 w - -",
    "rn1kr3/pppb4/3p1q2/3P1pNn/2P2P1p/1P2Q2P/P2NR1B1/4R1K1 w - -",
    "r3k3/1pqb1p2/p3p3/4n2r/3N1Q2/2P5/PP4B1/4RRK1 w q -",
    "r2r2k1/1bq2pb1/6pp/2P1p3/1nBpN2N/6PP/2Q2P2/3RR1K1 w - -",
    "2k1r3/Qp3pb1/2p4p/6q1/8/1P4PN/PBPn1P2/K2R4 b - -",
    "5bk1/5p1p/Q5p1/1B4n1/8/2q1p3/6PP/3R2K1 b - -",
    "2kr3r/pp3p1p/2b1p3/q3Q3/5P2/2P1B3/P1P3PP/1R3RK1 b - -",
    "4r1k1/1p5p/5ppP/1qnP4/r4R2/P6P/1B1Q2K1/5R2 w - -",
    "2b2r2/rpp2pkp/3pq3/2pR2P1/2n1P1N1/2P2B2/1P3Q1P/1K5R b - -",
    "1kqr3r/p1p4p/RpQP4/2P1p3/4B3/4Bp2/P4P1P/6K1 b - -",
    "r7/2qnb1kp/p2p1nP1/1p1Pp1p1/6N1/3BB2Q/PPP4P/5RK1 w - -",
    "r3q2r/2p1k1p1/p5p1/1p2Nb2/1P2nB2/P7/2PNQbPP/R2R3K b - -",
    "r4r1k/p2bN2p/1p1p1p2/2q4P/3Q4/1P6/1PP3P1/1K2R2R w - -",
    "2Q2bkr/5p2/1rb5/1pN1n1qB/1P1pPN2/6P1/5P2/R1R3K1 w - -",
    "4r1k1/5ppp/p1q3b1/1ppNr3/2P1P3/1P4QP/P4PP1/4RRK1 w - -",
    "r5rk/1pp1n1pp/p1n1b1q1/3p1p2/7R/2QB1N2/PB3PPP/4R1K1 w - -",
    "8/4Ppk1/6p1/1p6/1Pb1Q3/6pq/8/6K1 w - -",
    "6r1/5p1k/4p3/3pQp2/1p1P1P1q/1P3RR1/7r/5K2 w - -",
    "1k1r3r/ppq2pnp/1npbb1p1/3p4/3P1NP1/2NBP2P/PPQ2P1B/1KR4R w - -",
    "r5r1/4q2k/p2p3p/5p2/4p3/P2QR3/1PP2PPP/4R1K1 w - -",
    "r3k1r1/pb1qpp1p/1pnp1n1B/2p2R2/3PP3/2P3PN/P1P3BP/R2Q3K b q -",
    "2rq1rk1/3bbppp/p3pn2/1p1pN3/2nP1B2/P1NBP2Q/1P3PPP/2R2RK1 w - -",
    "2br2k1/1p2qppp/r1n1p3/pQ1nN3/P2P4/2B3P1/1P3PBP/2RR2K1 w - -",
    "2Rr2k1/7p/4pqp1/p4p2/1p1P1Q1P/8/PP3PP1/6K1 w - -",
    "n1bq3k/pp4bp/6p1/5pP1/3p1P2/1B1P4/PB3Q1P/4R1K1 w - -",
    "1k1r3r/ppqb4/5Ppp/3p4/P2np3/3BR1Q1/2PB1PPP/R5K1 w - -",
    "r2b1rnk/1p4qp/p1p1b1p1/2PpNp2/PP1PnP1Q/3BB2R/4N1PP/R6K w - -",
    "7k/8/1p1ppp1p/1Pp5/2P2P2/8/3P2PP/6K1 w - -",
    "8/2k3p1/2p4p/5P2/2K3PP/8/8/8 w - -",
    "5r2/pp1RRrk1/4Qq1p/1PP3p1/8/4B3/1b3P1P/6K1 w - -",
    "4r3/p4pk1/6p1/P1pB2Pp/2P3b1/2p1N1P1/Qb1r1P2/6K1 b - -",
    "8/pR4pk/1b6/2p5/N1p5/8/PP1r2PP/6K1 b - -",
    "4r2k/pppb2pp/2np2q1/3B4/2P2P2/1PB1R1P1/PQ5P/6K1 w - -",
    "2rqr1k1/1p1bbppp/p3p3/n7/3P2Q1/2PB1N2/P4PPP/R1B1R1K1 w - -",
    "3qr1k1/1br2ppp/p2b4/8/PpNp4/3P4/1PP2PPP/R1BQ1RK1 b - -",
    "1r2rnk1/2R2bpp/p2q4/1p1N2R1/5P2/1Q1B3P/PP4P1/7K w - -",
    "3r2k1/pb5p/1p2qpp1/8/2p5/1P1nP3/P1N2PPP/1Q1R1R1K b - -",
    "5bk1/1p4p1/4N1R1/3p4/p1r2P1q/Pr1QP2P/1P6/1K4R1 w - -",
    "7k/1bp1P1p1/3p2rp/1pb2p1q/5P2/1BP2N1P/1P4P1/R1B2R1K b - -",
    "r4rk1/p2n2p1/1q1Qpn1p/1P6/P6B/2p5/2B1KP1P/R5R1 w - -",
    "rn3rk1/ppq2ppp/2pb1nb1/5N2/2BP4/8/PPP1N1P1/R1B1QR1K w - -",
    "r4rk1/5ppp/p2pbb2/3B3Q/qp2p3/4B3/PPP2P1P/2KR2R1 w - -",
    "r2r3k/5bp1/2p2N2/5P1p/3q3Q/3B2R1/n5PP/3R3K w - -",
    "4rrk1/2pn2pb/p1p1qp2/1pb1pN2/P3P1PN/1P1P4/1BP2PK1/R2Q3R w - -",
    "rq3rk1/3b1ppp/p2bp3/3pB2Q/8/1B5P/PP3PP1/2RR2K1 w - -",
    "3r1qrk/p1p5/bbp3pp/4p3/4Pp1N/2Pn3P/PPQN1PPB/R4RK1 b - -",
    "2r1r1k1/5ppp/pq3b2/2pB1P2/2p2B2/5Q1P/Pn3PP1/2R1R1K1 w - -",
    "r4rk1/ppRn1p2/6pb/2P1pq1p/3N4/P1QPn1Pb/1B1NPP1P/4R1KB b - -",
    "r4rk1/2q1b1p1/p4p1p/n3pP2/1p2Q1N1/4B3/PPP3PP/4RR1K w - -",
    "3q1rk1/p2bbpp1/1rn4p/1pp2P2/3pBBP1/3P3P/PPPQ3N/R4RK1 w - -",
    "r5r1/pbn4k/1p1p1Ppp/2pPn3/4BQq1/1PN3P1/PB3PK1/3R1R2 w - -",
    "r1b2rk1/1p3pp1/p5Pp/2bpPp1Q/3N4/1Pq1B1R1/2P4P/3R2K1 w - -",
    "3r2bk/1q4p1/p2P1N1p/2p1rP2/pb5R/7P/1P4P1/2Q2RK1 w - -",
    "2b1rk2/r6p/1pP1p1p1/p2pNnR1/5Q2/P1B4q/1PP2P1P/1K4R1 w - -",
    "r1bq2k1/pp3r1p/2n1p1p1/3pP3/6Q1/2PB2P1/P4PK1/R1B4R w - -",
    "1r1q1r1k/2p3pp/1p1bQ3/p7/1PP5/Pn3B2/1B3PPP/R4RK1 b - -",
    "r1b1kb1r/1p4pp/p2ppn2/8/2qNP3/2N1B3/PPP3PP/R2Q1RK1 w kq -",
    "rnbqkb1r/1p1n1pp1/p3p2p/3pP3/3p1NQP/2N5/P1PB1PP1/R3KB1R w KQkq -",
    "rr4k1/5p1p/n2p1npQ/q1pP4/6P1/2N2P1N/PP1R3P/2K4R b - -",
}};

std::int64_t nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

int pieceColour(Square s) { return colorOf(mb[s]); }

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
            row += pieceColour(s) != attacker && isAttacked(s) ? 'x' : '.';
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
            const auto paths = static_cast<std::int32_t>(perft(depth - 1));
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
    const int square = readLenientInt(command.rest);
    // Only a piece of the side not to move can be the target of an exchange.
    const bool target = square >= 0 && square < 64 && pieceColour(square) == (moving_side ^ 1);
    printfLine("%d", target ? staticExchange(square) : 0);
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
    for (const std::string_view fen : benchPositions) {
        printLine("Analyzing position: " + std::string(fen));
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
}

void handleTmp(const CommandLine&) { printbb(attackMap(WHITE)); }
