/*
 * Counts the leaves of the legal move tree with perft and compares them with known totals, one
 * test for each position and depth. The attack tables are built once before the first case, and
 * every case sets up its own position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "movegen/attacks.h"
#include "movegen/legal.h"

namespace {

// count is the number of move sequences exactly depth plies long.
struct DeepCase {
    const char* fen;
    int depth;
    std::uint64_t count;
};

// The standard counts at the depths too long for every quick run.
const DeepCase deepCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
};

class DeepPerft : public ::testing::TestWithParam<DeepCase> {
protected:
    // Has to run before any FEN is set up or move generated.
    static void SetUpTestSuite() { initTables(); }
    Position pos;
};

TEST_P(DeepPerft, StandardCount) {
    const DeepCase& c = GetParam();
    ASSERT_TRUE(setBoardFromFEN(pos, c.fen));
    // An unchanged key after the count shows that the moves made on the way down were taken back.
    const std::uint64_t key = pos.hash;
    EXPECT_EQ(perft(pos, c.depth), c.count);
    EXPECT_EQ(pos.hash, key);
}

INSTANTIATE_TEST_SUITE_P(Positions, DeepPerft, ::testing::ValuesIn(deepCases));

}  // namespace
