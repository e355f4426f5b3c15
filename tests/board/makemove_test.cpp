#include "board/makemove.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "board/random.h"
#include "movegen/attacks.h"
#include "movegen/generate.h"
#include "support/position_snapshot.h"

namespace {

class MakeMoveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildTablesOnce(); }
};

constexpr Move E2E4 = 0x570C;
constexpr Move WHITE_KING_SIDE = 0x100184;
constexpr Move WHITE_QUEEN_SIDE = 0x80084;
constexpr Move BLACK_KING_SIDE = 0x106FBC;
constexpr Move BLACK_QUEEN_SIDE = 0x86EBC;
constexpr Move E7E8_QUEEN = 0x215F34;
constexpr Move E5D6_EN_PASSANT = 0x65AE4;
constexpr Move D7C8_KNIGHT = 0x635EB3;

// Every derived part of the position agrees with the layers after each step.
void expectInSync() {
    EXPECT_EQ(hash, computeHash());
    EXPECT_EQ(material_balance, materialFromScratch());
    ::testing::internal::CaptureStdout();
    const bool consistent = checkConsistency();
    const std::string message = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(consistent) << message;
}

TEST_F(MakeMoveTest, PackedMovesOfTheDocumentedValues) {
    EXPECT_EQ(makeMoveValue(12, 28, WP, QUIET), E2E4);
    EXPECT_EQ(makeMoveValue(4, 6, WK, KING_CASTLE), WHITE_KING_SIDE);
    EXPECT_EQ(makeMoveValue(4, 2, WK, QUEEN_CASTLE), WHITE_QUEEN_SIDE);
    EXPECT_EQ(makeMoveValue(60, 62, BK, KING_CASTLE), BLACK_KING_SIDE);
    EXPECT_EQ(makeMoveValue(60, 58, BK, QUEEN_CASTLE), BLACK_QUEEN_SIDE);
    EXPECT_EQ(makeMoveValue(52, 60, WP, PROMOTION, QUEEN), E7E8_QUEEN);
    EXPECT_EQ(makeMoveValue(36, 43, WP, EN_PASSANT), E5D6_EN_PASSANT);
    EXPECT_EQ(makeMoveValue(51, 58, WP, CAPTURE_PROMOTION, KNIGHT), D7C8_KNIGHT);
}

TEST_F(MakeMoveTest, DoublePushRecordsTheSquarePassedAndUnmakeRestoresEverything) {
    setInitialPosition();
    const PositionSnapshot before = PositionSnapshot::take();
    makeMove(E2E4);
    EXPECT_EQ(moving_side, BLACK);
    EXPECT_EQ(board_desc[EN_PASS_SQUARE], squareBit(20));
    EXPECT_EQ(num_halfmoves, 0);
    EXPECT_EQ(num_fullmoves, 1);
    EXPECT_EQ(castle_flags, 15);
    EXPECT_EQ(mb[12], EMPTY);
    EXPECT_EQ(mb[28], WP);
    EXPECT_EQ(hash_stack.top(), before.key);
    expectInSync();
    unmakeMove();
    EXPECT_EQ(PositionSnapshot::take(), before);
}

TEST_F(MakeMoveTest, CountersAndEnPassantOverSeveralMoves) {
    setInitialPosition();
    makeMove(E2E4);
    makeMove(makeMoveValue(52, 36, BP, QUIET));
    EXPECT_EQ(board_desc[EN_PASS_SQUARE], squareBit(44));
    EXPECT_EQ(num_fullmoves, 2);
    expectInSync();
    makeMove(makeMoveValue(6, 21, WN, QUIET));
    EXPECT_EQ(num_halfmoves, 1);
    EXPECT_EQ(num_fullmoves, 2);
    EXPECT_EQ(board_desc[EN_PASS_SQUARE], 0u);
    expectInSync();
    for (int i = 0; i < 3; ++i) unmakeMove();
    EXPECT_EQ(hash, 10806660456262643962u);
    EXPECT_EQ(num_fullmoves, 1);
}

TEST_F(MakeMoveTest, EachCastlingMovesKingAndRookAndDropsThatColoursRights) {
    struct Case {
        const char* fen;
        Move move;
        Square kingTo, rookFrom, rookTo;
        int king, rook;
        int flagsAfter;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9", WHITE_KING_SIDE, 6, 7, 5, WK, WR, 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9", WHITE_QUEEN_SIDE, 2, 0, 3, WK, WR, 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9", BLACK_KING_SIDE, 62, 63, 61, BK, BR, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9", BLACK_QUEEN_SIDE, 58, 56, 59, BK, BR, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        setUpQuietly(c.fen);
        const Square kingFrom = moveFrom(c.move);
        const PositionSnapshot before = PositionSnapshot::take();
        makeMove(c.move);
        EXPECT_EQ(board_desc[c.king], squareBit(c.kingTo));
        EXPECT_TRUE(board_desc[c.rook] & squareBit(c.rookTo));
        EXPECT_FALSE(board_desc[c.rook] & squareBit(c.rookFrom));
        EXPECT_EQ(mb[kingFrom], EMPTY);
        EXPECT_EQ(mb[c.rookFrom], EMPTY);
        EXPECT_EQ(mb[c.kingTo], c.king);
        EXPECT_EQ(mb[c.rookTo], c.rook);
        EXPECT_EQ(castle_flags, c.flagsAfter);
        EXPECT_EQ(num_halfmoves, 6);
        expectInSync();
        unmakeMove();
        EXPECT_EQ(PositionSnapshot::take(), before);
    }
}

TEST_F(MakeMoveTest, CornerAndKingMovesDropExactlyTheirRights) {
    struct Case {
        const char* fen;
        Move move;
        int flagsAfter;
    };
    const Case cases[] = {
        // a rook leaving h1 drops white's king-side right only
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveValue(7, 15, WR, QUIET), 14},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveValue(0, 8, WR, QUIET), 13},
        // a king move drops both rights of its colour
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveValue(4, 12, WK, QUIET), 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", makeMoveValue(60, 52, BK, QUIET), 3},
        // capturing on a corner drops the right of the rook taken
        {"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq - 0 1", makeMoveValue(14, 7, BB, CAPTURE), 14},
        {"r3k2r/6B1/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveValue(54, 63, WB, CAPTURE), 11},
        // rook takes rook along the a-file: both queen-side rights go
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveValue(0, 56, WR, CAPTURE), 5},
        // a move elsewhere keeps every right
        {"r3k2r/8/8/8/8/8/P7/R3K2R w KQkq - 0 1", makeMoveValue(8, 16, WP, QUIET), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen + std::string(" ") + std::to_string(c.move));
        setUpQuietly(c.fen);
        const PositionSnapshot before = PositionSnapshot::take();
        makeMove(c.move);
        EXPECT_EQ(castle_flags, c.flagsAfter);
        expectInSync();
        unmakeMove();
        EXPECT_EQ(PositionSnapshot::take(), before);
    }
}

TEST_F(MakeMoveTest, EnPassantRemovesThePawnBehindTheTarget) {
    for (const char* fen : {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"}) {
        SCOPED_TRACE(fen);
        setUpQuietly(fen);
        const bool white = moving_side == WHITE;
        const Move move = white ? E5D6_EN_PASSANT : makeMoveValue(27, 20, BP, EN_PASSANT);
        const Square taken = white ? 35 : 28;
        const PositionSnapshot before = PositionSnapshot::take();
        makeMove(move);
        EXPECT_EQ(mb[taken], EMPTY);
        EXPECT_EQ(pieceAt(taken), EMPTY);
        EXPECT_EQ(mb[moveTo(move)], white ? WP : BP);
        EXPECT_EQ(material_balance, white ? 100 : -100);
        EXPECT_EQ(num_halfmoves, 0);
        EXPECT_EQ(board_desc[EN_PASS_SQUARE], 0u);
        expectInSync();
        unmakeMove();
        EXPECT_EQ(PositionSnapshot::take(), before);
    }
}

TEST_F(MakeMoveTest, PromotionsChangeTheMaterialByThePiecesExchanged) {
    struct Case {
        const char* fen;
        Move move;
        int promoted;
        int materialChange;
    };
    const Case cases[] = {
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", E7E8_QUEEN, WQ, 875},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", makeMoveValue(52, 60, WP, PROMOTION, KNIGHT), WN, 225},
        {"k1r5/3P4/8/8/8/8/8/4K3 w - - 0 1", makeMoveValue(51, 58, WP, CAPTURE_PROMOTION, QUEEN), WQ, 1375},
        {"k1r5/3P4/8/8/8/8/8/4K3 w - - 0 1", D7C8_KNIGHT, WN, 725},
        {"4K3/8/8/8/8/8/3p4/k1R5 b - - 0 1", makeMoveValue(11, 2, BP, CAPTURE_PROMOTION, ROOK), BR, -900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen + std::string(" ") + std::to_string(c.move));
        setUpQuietly(c.fen);
        const PositionSnapshot before = PositionSnapshot::take();
        makeMove(c.move);
        EXPECT_EQ(mb[moveTo(c.move)], c.promoted);
        EXPECT_EQ(mb[moveFrom(c.move)], EMPTY);
        EXPECT_EQ(board_desc[WP] | board_desc[BP], 0u);
        EXPECT_EQ(material_balance - before.material, c.materialChange);
        EXPECT_EQ(num_halfmoves, 0);
        expectInSync();
        unmakeMove();
        EXPECT_EQ(PositionSnapshot::take(), before);
    }
}

TEST_F(MakeMoveTest, NullMovePassesAndComesBack) {
    setInitialPosition();
    makeMove(E2E4);
    num_halfmoves = 7;
    const PositionSnapshot before = PositionSnapshot::take();
    makeNullMove();
    EXPECT_EQ(moving_side, WHITE);
    EXPECT_EQ(board_desc[EN_PASS_SQUARE], 0u);
    EXPECT_EQ(num_halfmoves, 0);
    EXPECT_EQ(num_fullmoves, 1);
    EXPECT_EQ(hash, before.key ^ sideKey ^ squareBit(20));
    EXPECT_EQ(hash, computeHash());
    // a move inside the null move is undone first
    makeMove(makeMoveValue(6, 21, WN, QUIET));
    expectInSync();
    unmakeMove();
    unmakeNullMove();
    EXPECT_EQ(PositionSnapshot::take(), before);
    unmakeMove();
}

TEST_F(MakeMoveTest, ACaptureOfAnEmptySquareChangesNoLayer) {
    // Such a move can only come from another position; it must not index past the tables.
    setInitialPosition();
    const PositionSnapshot before = PositionSnapshot::take();
    for (Move move : {makeMoveValue(1, 18, WN, CAPTURE), makeMoveValue(12, 21, WP, CAPTURE_PROMOTION, QUEEN)}) {
        makeMove(move);
        EXPECT_EQ(board_desc, before.layers);
        EXPECT_EQ(mb, before.mailbox);
        EXPECT_EQ(moving_side, BLACK);
        expectInSync();
        unmakeMove();
        EXPECT_EQ(PositionSnapshot::take(), before);
    }
}

TEST_F(MakeMoveTest, UnmakeWithNoMoveEverMadeChangesNothing) {
    // Only a fresh process has history stacks that no move has touched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setInitialPosition();
            const PositionSnapshot before = PositionSnapshot::take();
            unmakeMove();
            std::exit(PositionSnapshot::take() == before && board_desc_stack.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Makes every pseudo-legal move down to the depth, checking each position reached against
// the layers and each unmake against the position before the move. Positions where the mover
// left his king attacked are not expanded (their replies would take a king). A failed
// consistency check prints its own message.
void walk(int depth) {
    MoveList list;
    generateMoves(list);
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const Move move = list.moves[i];
        const PositionSnapshot before = PositionSnapshot::take();
        makeMove(move);
        const bool inSync = hash == computeHash() && material_balance == materialFromScratch();
        const bool legal = !moverInCheck();
        const bool consistent = !legal || checkConsistency();
        if (inSync && consistent && legal && depth > 1) walk(depth - 1);
        unmakeMove();
        const bool restored = PositionSnapshot::take() == before;
        if (!inSync || !consistent || !restored) {
            ADD_FAILURE() << "move " << move << (inSync ? "" : " leaves key or material out of sync")
                          << (consistent ? "" : " leaves the position inconsistent")
                          << (restored ? "" : " is not undone exactly");
            return;
        }
    }
}

TEST_F(MakeMoveTest, EveryMoveOfTheStandardTestPositionsKeepsThePositionInSync) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setUpQuietly(fen);
        walk(3);
    }
}

}  // namespace
