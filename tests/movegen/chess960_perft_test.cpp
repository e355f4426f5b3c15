// perft in Chess960 positions: king and rooks on other files, castlings in which king or rook
// stays, lands on the other's square or was shielding the king. The counts agree with Debian's
// stockfish (UCI_Chess960, "go perft"); the first rows are the usual published ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/random.h"
#include "movegen/board_setup.h"
#include "movegen/generate.h"
#include "movegen/legal.h"

namespace {

struct PerftCase {
    const char* fen;
    std::vector<std::uint64_t> counts;  // depths 1 to 4
};

const PerftCase chess960Cases[] = {
    // published middle-game positions
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", {21, 528, 12189, 326672}},
    {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", {21, 807, 18002, 667366}},
    {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", {20, 479, 10471, 273318}},
    {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", {22, 593, 13440, 382958}},
    {"1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9", {28, 1120, 31058, 1171749}},
    // start positions, the orthodox one (518) read as X-FEN
    {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", {20, 400, 9006, 201143}},
    {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", {20, 400, 9006, 201143}},
    {"nrkrbbqn/pppppppp/8/8/8/8/PPPPPPPP/NRKRBBQN w DBdb - 0 1", {18, 324, 6674, 136846}},
    {"qnnbbrkr/pppppppp/8/8/8/8/PPPPPPPP/QNNBBRKR w HFhf - 0 1", {20, 400, 8880, 195650}},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
    // king on b1 between rooks next to it: queen-side the king steps to c1 onto the rook's square
    {"rkr5/ppp5/8/8/8/8/PPP5/RKR5 w KQkq - 0 1", {12, 139, 2266, 35442}},
    {"rkr5/ppp5/8/8/8/8/PPP5/RKR5 b KQkq - 0 1", {12, 139, 2266, 35442}},
    // king on c1 stays when castling queen-side; the b-rook goes to d1
    {"1rk4r/pp3ppp/8/8/8/8/PP3PPP/1RK4R w HBhb - 0 1", {20, 393, 8163, 165524}},
    {"1rk4r/pp3ppp/8/8/2b5/8/PP3PPP/1RK4R b HBhb - 0 1", {29, 541, 15579, 306153}},
    // king on g1 stays when castling king-side, with a queen on the board
    {"r5kr/pp3ppp/8/3q4/8/8/PP3PPP/R5KR w HAha - 0 1", {17, 678, 11523, 440119}},
    // king on d1 and rook on c1 change squares castling queen-side
    {"2r1k2r/8/8/8/8/8/8/2RK3R w HChc - 0 1", {23, 457, 10226, 223229}},
    // the castling rook shields the king from a rook on a1 / h1 behind it
    {"4k3/8/8/8/8/8/8/rRK5 w B - 0 1", {5, 57, 821, 12489}},
    {"4k3/8/8/8/8/8/8/5KRr w G - 0 1", {5, 57, 821, 12355}},
    // rooks on b and g with the king on e, developed pieces
    {"1r2k1r1/pbppqppp/1p2pn2/8/8/1P2PN2/PBPPQPPP/1R2K1R1 w GBgb - 0 1", {38, 1436, 54360, 2039251}},
    // two rooks on the king side: the right to the inner rook, then to the outer one
    {"r3k1rr/8/8/8/8/8/8/R3K1RR w Gg - 0 1", {30, 758, 22724, 639370}},
    {"r3k1rr/8/8/8/8/8/8/R3K1RR w KQkq - 0 1", {31, 812, 24677, 700049}},
    // the rook stays on f1 castling king-side, the king stepping over it from e1 to g1
    {"4rk1r/8/8/8/8/8/8/4RK1R w EHeh - 0 1", {23, 425, 9183, 193244}},
    {"r1k1r2q/p1ppp1pp/8/8/8/8/P1PPP1PP/R1K1R2Q w KQkq - 0 1", {23, 522, 12333, 285754}},
};

TEST(Chess960PerftTest, CountsToDepthFour) {
    buildTablesOnce();
    Position pos;
    pos.chess960 = true;
    for (const PerftCase& c : chess960Cases) {
        ASSERT_TRUE(setBoardFromFEN(pos, c.fen)) << c.fen;
        const Layers layers = pos.board_desc;
        const std::uint64_t key = pos.hash;
        for (std::size_t depth = 1; depth <= c.counts.size(); ++depth)
            EXPECT_EQ(perft(pos, int(depth)), c.counts[depth - 1]) << c.fen << " depth " << depth;
        EXPECT_EQ(pos.board_desc, layers) << c.fen;
        EXPECT_EQ(pos.hash, key) << c.fen;
    }
}

// Games played at random from each position: after every move, castlings above all, the key
// kept move by move is the key computed afresh, the board passes its consistency check, the
// leaf count agrees with making every move, and the generator recognises each of its moves.
TEST(Chess960PerftTest, RandomGamesKeepThePositionInSync) {
    buildTablesOnce();
    Position pos;
    pos.chess960 = true;
    std::uint32_t seed = 960;
    int castlings = 0;
    for (const PerftCase& c : chess960Cases) {
        ASSERT_TRUE(setBoardFromFEN(pos, c.fen)) << c.fen;
        int made = 0;
        for (; made < 80; ++made) {
            MoveList pseudo, legal;
            generateMoves(pos, pseudo);
            for (std::uint32_t i = 0; i < pseudo.count; ++i)
                ASSERT_TRUE(isGeneratedMove(pos, pseudo.moves[i])) << c.fen << " after " << made << " plies";
            legalMoves(pos, legal);
            ASSERT_EQ(perft(pos, 1), legal.count) << c.fen << " after " << made << " plies";
            if (legal.count == 0) break;
            // castlings are chosen whenever there is one, so that the games play them
            seed = seed * 1103515245 + 12345;
            Move m = legal.moves[(seed >> 16) % legal.count];
            for (std::uint32_t i = 0; i < legal.count; ++i)
                if (moveKind(legal.moves[i]) & (KING_CASTLE | QUEEN_CASTLE)) m = legal.moves[i];
            castlings += (moveKind(m) & (KING_CASTLE | QUEEN_CASTLE)) != 0;
            makeMove(pos, m);
            ASSERT_EQ(pos.hash, computeHash(pos)) << c.fen << " after " << made + 1 << " plies";
            ASSERT_TRUE(checkConsistency(pos)) << c.fen << " after " << made + 1 << " plies";
        }
        for (; made > 0; --made) unmakeMove(pos);
    }
    EXPECT_GT(castlings, 20);
}

}  // namespace
