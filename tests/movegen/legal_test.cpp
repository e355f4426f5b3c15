#include "movegen/legal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/board_setup.h"
#include "movegen/generate.h"
#include "support/engine_records.h"

namespace {

class LegalTest : public EngineRecords {
protected:
    static void SetUpTestSuite() { buildTablesOnce(); }
    void setFen(const std::string& fen) { ASSERT_TRUE(setBoardFromFEN(pos, fen)) << fen; }
    MoveList legal() {
        MoveList list;
        legalMoves(pos, list);
        return list;
    }
};

struct PerftCase {
    const char* fen;
    std::vector<std::uint64_t> counts;  // depths 1, 2, ...
};

// The standard counts, to the depths a quick run affords.
const PerftCase quickCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
};

TEST_F(LegalTest, PerftQuickDepths) {
    for (const PerftCase& c : quickCases) {
        setFen(c.fen);
        const std::uint64_t key = pos.hash;
        const Layers layers = pos.board_desc;
        for (std::size_t depth = 1; depth <= c.counts.size(); ++depth)
            EXPECT_EQ(perft(pos, int(depth)), c.counts[depth - 1]) << c.fen << " depth " << depth;
        EXPECT_EQ(pos.hash, key) << c.fen;
        EXPECT_EQ(pos.board_desc, layers) << c.fen;
    }
}

// perft one ply deep tests legality without making the moves; legalMoves makes every one. Both
// must agree everywhere, in check, under pins and around en passant above all.
TEST_F(LegalTest, LeafCountAgreesWithMakingEveryMove) {
    const char* const tricky[] = {
        "8/8/8/KPp4r/8/8/8/7k w - c6 0 2",         // en passant would expose the king on the rank
        "8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 0 1",      // en passant that blocks a check
        "8/8/2k5/3pP3/8/8/8/7K w - d6 0 1",         // en passant takes the checking pawn
        "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1",        // knight pinned on a diagonal
        "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1",        // rook pinned on its file, may move along it
        "4k3/8/8/8/8/5n2/8/r3K2R w K - 0 1",        // double check
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
        "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",        // en passant exposing the king to a queen
    };
    std::vector<std::string> positions(std::begin(tricky), std::end(tricky));
    for (const PerftCase& c : quickCases) positions.push_back(c.fen);
    std::uint32_t seed = 12345;
    for (const std::string& fen : positions) {
        setFen(fen);
        int made = 0;
        for (int ply = 0; ply < 40; ++ply) {
            const MoveList list = legal();
            ASSERT_EQ(perft(pos, 1), list.count) << fen << " after " << made << " plies";
            if (list.count == 0) break;
            seed = seed * 1103515245 + 12345;
            makeMove(pos, list.moves[(seed >> 16) % list.count]);
            ++made;
        }
        for (; made > 0; --made) unmakeMove(pos);
    }
}

TEST_F(LegalTest, PerftOfDepthZeroAndOfAnIllegalPosition) {
    setInitialPosition(pos);
    EXPECT_EQ(perft(pos, 0), 1u);
    EXPECT_EQ(perft(pos, -3), 1u);
    // White to move can take the black king: the position arose from an illegal move.
    setFen("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
    for (int depth = 0; depth <= 3; ++depth) EXPECT_EQ(perft(pos, depth), 0u) << depth;
}

TEST_F(LegalTest, LegalMovesKeepGenerationOrder) {
    setInitialPosition(pos);
    MoveList pseudo;
    generateMoves(pos, pseudo);
    EXPECT_EQ(moveTexts(legal()), moveTexts(pseudo));
    for (const PerftCase& c : quickCases) {
        setFen(c.fen);
        MoveList all;
        generateMoves(pos, all);
        const MoveList list = legal();
        EXPECT_EQ(list.count, c.counts[0]) << c.fen;
        std::uint32_t j = 0;
        for (std::uint32_t i = 0; i < all.count && j < list.count; ++i)
            if (all.moves[i] == list.moves[j]) ++j;
        EXPECT_EQ(j, list.count) << "not a subsequence: " << c.fen;
    }
}

TEST_F(LegalTest, LegalMovesAppendAfterWhatTheListHolds) {
    setInitialPosition(pos);
    MoveList list;
    list.add(0x1234);
    legalMoves(pos, list);
    EXPECT_EQ(list.count, 21u);
    EXPECT_EQ(list.moves[0], 0x1234u);
}

TEST_F(LegalTest, PinsAndCastlingIntoCheck) {
    // The knight on e2 is pinned by the rook on e8: none of its moves is legal.
    setFen("4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
    for (const std::string& m : moveTexts(legal())) EXPECT_NE(m.substr(0, 2), "e2") << m;
    // The bishop on c5 attacks g1 only: castling is generated, and the legality test drops it.
    setFen("4k3/8/8/2b5/8/8/8/4K2R w K - 0 1");
    MoveList pseudo;
    generateMoves(pos, pseudo);
    EXPECT_TRUE(std::find(pseudo.moves, pseudo.moves + pseudo.count, 0x100184u) != pseudo.moves + pseudo.count);
    const MoveList list = legal();
    EXPECT_TRUE(std::find(list.moves, list.moves + list.count, 0x100184u) == list.moves + list.count);
}

TEST_F(LegalTest, GameEndedOnMateAndStalemate) {
    struct Case {
        const char* fen;
        bool ended, check;
    };
    const Case cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, true},  // fool's mate
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", true, false},                               // stalemate
        {"7k/8/6K1/8/8/8/8/5Q2 b - - 0 1", false, false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, false},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", true, false},  // the enemy king can be taken
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        const std::uint64_t key = pos.hash;
        EXPECT_EQ(gameEnded(pos), c.ended) << c.fen;
        EXPECT_EQ(inCheck(pos), c.check) << c.fen;
        EXPECT_EQ(pos.hash, key);
        if (c.ended && c.check) {
            EXPECT_EQ(legal().count, 0u);
        }
    }
}

// The position after 1. f3 e5 2. g4 Qh4#, reached by making the moves.
TEST_F(LegalTest, MateReachedByMoves) {
    setInitialPosition(pos);
    const Move line[] = {makeMoveValue(sq("f2"), sq("f3"), WP, QUIET), makeMoveValue(sq("e7"), sq("e5"), BP, QUIET),
                         makeMoveValue(sq("g2"), sq("g4"), WP, QUIET), makeMoveValue(sq("d8"), sq("h4"), BQ, QUIET)};
    for (Move m : line) makeMove(pos, m);
    EXPECT_EQ(legal().count, 0u);
    EXPECT_TRUE(gameEnded(pos));
    EXPECT_TRUE(inCheck(pos));
    for (int i = 0; i < 4; ++i) unmakeMove(pos);
    EXPECT_EQ(pos.hash, computeHash(pos));
}

}  // namespace
