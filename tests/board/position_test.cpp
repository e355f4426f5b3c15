/*
 * Exercises the position record: piece codes and letters, the start position with its bitboard
 * layers, hash key and mailbox, the rotated layouts, and the text printouts. The tests share one
 * fixture, whose tables are built once before the first of them runs. Most start by loading pos
 * from the start position or a FEN string, then read fields directly or change one and ask again.
 * Functions that write to the console are checked by redirecting stdout and comparing text.
 */
#include "board/position.h"

#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/random.h"
#include "movegen/attacks.h"
#include "support/position_snapshot.h"
#include "support/engine_records.h"

namespace {

class PositionTest : public EngineRecords {
protected:
    // Runs once for the suite, ahead of its first test, since setInitialPosition and toLayout are
    // compared with values from these tables.
    static void SetUpTestSuite() { buildTablesOnce(); }
};

// Takes the printer as a function pointer, so any function of this shape can be compared as a
// string. GoogleTest permits one stdout capture at a time, so the printer must not start its own.
std::string capture(void (*print)(const Position&), const Position& pos) {
    ::testing::internal::CaptureStdout();
    print(pos);
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(PositionTest, PieceLettersAndColours) {
    // The index in this string is the piece code: 'N' is 3 and 'n' is 9, six higher. Codes below 6
    // are therefore White.
    const std::string letters = "KQBNRPkqbnrp";
    for (int piece = 0; piece < 12; ++piece) {
        EXPECT_EQ(pieceChar(piece), letters[piece]);
        EXPECT_EQ(pieceFromChar(letters[piece]), piece);
        EXPECT_EQ(colorOf(piece), piece < 6 ? WHITE : BLACK);
    }
    for (int code : {int(EMPTY), -1, 12, 255}) {
        EXPECT_EQ(pieceChar(code), ' ') << code;
        EXPECT_EQ(colorOf(code), NO_COLOR) << code;
    }
    // The terminating NUL is worth its own case: a strchr lookup would find it at the end of the
    // letter string instead of reporting EMPTY.
    for (char c : {'x', '.', ' ', '\0', '1'}) EXPECT_EQ(pieceFromChar(c), EMPTY) << int(c);
    EXPECT_EQ(sideChar(WHITE), 'W');
    EXPECT_EQ(sideChar(BLACK), 'B');
    EXPECT_EQ(sideChar(2), 'B');
}

TEST_F(PositionTest, InitialPositionLayersKeyAndMailbox) {
    setInitialPosition(pos);
    // Squares count from a1 = 0 along the ranks, so e1 is bit 4, or 0x10, and the black pawns on
    // a7 to h7 fill bits 48 to 55.
    EXPECT_EQ(pos.board_desc[WK], 0x10u);
    EXPECT_EQ(pos.board_desc[BP], 0x00FF000000000000u);
    EXPECT_EQ(pos.board_desc[WHITE_OCCUPIED_idx], 0xFFFFu);
    EXPECT_EQ(pos.board_desc[BLACK_OCCUPIED_idx], 0xFFFF000000000000u);
    EXPECT_EQ(pos.board_desc[All_idx], 0xFFFF00000000FFFFu);
    // In this layout each byte holds one file. Ranks 1, 2, 7 and 8 are occupied, which sets bits
    // 0, 1, 6 and 7 of each byte: 0xC3.
    EXPECT_EQ(pos.board_desc[All90R_idx], 0xC3C3C3C3C3C3C3C3u);
    EXPECT_EQ(pos.board_desc[EN_PASS_SQUARE], 0u);
    // The literal pins the key itself; the next check ties the stored key to one computed from
    // scratch.
    EXPECT_EQ(pos.hash, 10806660456262643962u);
    EXPECT_EQ(pos.hash, computeHash(pos));
    EXPECT_EQ(pos.castle_flags, 15);
    EXPECT_EQ(pos.moving_side, WHITE);
    EXPECT_EQ(pos.num_halfmoves, 0);
    EXPECT_EQ(pos.num_fullmoves, 1);
    EXPECT_EQ(pos.material_balance, 0);
    EXPECT_EQ(pos.mb[0], WR);
    EXPECT_EQ(pos.mb[4], WK);
    EXPECT_EQ(pos.mb[59], BQ);
    EXPECT_EQ(pos.mb[28], EMPTY);
    EXPECT_EQ(pieceAt(pos, 28), EMPTY);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(checkConsistency(pos));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(PositionTest, InitialPositionLeavesTheHistoryStacksAlone) {
    setInitialPosition(pos);
    const PositionSnapshot before = PositionSnapshot::take(pos);
    pos.board_desc_stack.push(pos.board_desc);
    setInitialPosition(pos);
    // The second setup must keep the pushed entry, hence one more than the snapshot counted.
    EXPECT_EQ(pos.board_desc_stack.size(), before.stackSizes[0] + 1);
    pos.board_desc_stack.pop();
}

TEST_F(PositionTest, HasPiecesLooksAtTheSideToMoveOnly) {
    setInitialPosition(pos);
    EXPECT_TRUE(hasPieces(pos));
    pos.moving_side = BLACK;
    EXPECT_TRUE(hasPieces(pos));
    // Black has just a king and pawns here, which do not count as pieces, while White's knight
    // does.
    ASSERT_TRUE(setBoardFromFEN(pos, "4k3/pppp4/8/8/8/8/PPPP4/4K1N1 w - - 0 1"));
    EXPECT_TRUE(hasPieces(pos));
    pos.moving_side = BLACK;
    EXPECT_FALSE(hasPieces(pos));
}

TEST_F(PositionTest, ToLayoutAgreesWithTheSquareMasksOfEveryLayout) {
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(toLayout(squareBit(s), All90R_idx), bit90R[s]) << s;
        EXPECT_EQ(toLayout(squareBit(s), All45R_idx), bit45R[s]) << s;
        EXPECT_EQ(toLayout(squareBit(s), All45L_idx), bit45L[s]) << s;
    }
    const Bitboard sample = 0x8142241818244281u;
    // An index that names no rotated layout returns the board unchanged, even one out of range
    // such as 99.
    for (int other : {0, All_idx, EN_PASS_SQUARE, 99}) EXPECT_EQ(toLayout(sample, other), sample);
    // A layout only rearranges the 64 squares, so a full board must stay full; two squares sharing
    // a target would leave a gap.
    EXPECT_EQ(toLayout(~Bitboard{0}, All45L_idx), ~Bitboard{0});
}

TEST_F(PositionTest, SquareNames) {
    EXPECT_EQ(squareName(0), "a1");
    EXPECT_EQ(squareName(28), "e4");
    EXPECT_EQ(squareName(63), "h8");
}

TEST_F(PositionTest, PrintBoardOfTheInitialPosition) {
    setInitialPosition(pos);
    EXPECT_EQ(capture(printBoard, pos),
              "[current board]\n"
              "rnbqkbnr\n"
              "pppppppp\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "PPPPPPPP\n"
              "RNBQKBNR\n"
              "flags set:\n"
              "W_K_CAS\n"
              "W_Q_CAS\n"
              "B_K_CAS\n"
              "B_Q_CAS\n"
              "en passant square: -\n"
              "hash: 10806660456262643962\n"
              "moving side: W\n"
              "num_halfmoves: 0\n"
              "num_fullmoves: 1\n"
              "[/current board]\n");
}

TEST_F(PositionTest, PrintBoardShowsOnlyTheRightsSetAndTheEnPassantSquare) {
    ASSERT_TRUE(setBoardFromFEN(pos, "4k2r/8/8/3pP3/8/8/8/R3K3 w Qk d6 3 41"));
    const std::string text = capture(printBoard, pos);
    EXPECT_NE(text.find("...pP...\n"), std::string::npos);
    // Matching the flags as one unbroken run of text also proves that the two missing rights are
    // not printed between them.
    EXPECT_NE(text.find("flags set:\nW_Q_CAS\nB_K_CAS\nen passant square: d6\n"), std::string::npos);
    EXPECT_NE(text.find("moving side: W\nnum_halfmoves: 3\nnum_fullmoves: 41\n"), std::string::npos);
    EXPECT_NE(text.find("hash: " + std::to_string(computeHash(pos)) + "\n"), std::string::npos);
}

TEST_F(PositionTest, PrintbbGrid) {
    ::testing::internal::CaptureStdout();
    printbb(0);
    std::string empty;
    for (int rank = 0; rank < 8; ++rank) empty += "0 0 0 0 0 0 0 0 \n";
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), empty);

    ::testing::internal::CaptureStdout();
    // Rank 8 is printed first and file a leftmost, so bit 0 lands bottom left, bit 63 top right,
    // and bit 12 (e2) fifth in the second row from the bottom.
    printbb(squareBit(0) | squareBit(63) | squareBit(12));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "0 0 0 0 0 0 0 1 \n"
              "0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 1 0 0 0 \n"
              "1 0 0 0 0 0 0 0 \n");
}

}  // namespace
