/*
 * Drives the engine's diagnostic commands through sessions and compares what they print, line by
 * line. Commands in one session act on the same board, so a set-up comes before the command under
 * test. An accepted "setboard" prints a static eval line of its own, which shifts the indexes of
 * what follows by one. A * in an expected line stands for text that is not pinned down, such as a
 * hash or a time.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

// Rows are compared whole, so the space after the last digit is part of the text.
const std::string EMPTY_ROW = "0 0 0 0 0 0 0 0 ";

TEST(Diagnostics, PrintboardOfTheInitialPosition) { expectLines(session({"printboard"}), INITIAL_BOARD); }

TEST(Diagnostics, PrintboardShowsEnPassantAndCounters) {
    // The FEN stops after the half-move count, so 7 is read as that and the missing move number
    // shows as 0. "Kq" leaves just White's king side and Black's queen side among the flags.
    expectLines(session({"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kq e3 7", "printboard"}),
                {"static eval: *", "[current board]", "rnbqkbnr", "pppppppp", "........", "........", "....P...",
                 "........", "PPPP.PPP", "RNBQKBNR", "flags set:", "W_K_CAS", "B_Q_CAS", "en passant square: e3",
                 "hash: *", "moving side: B", "num_halfmoves: 7", "num_fullmoves: 0", "[/current board]"});
}

TEST(Diagnostics, SetboardGivesTheKeyThatTheMoveGives) {
    const auto fromFen =
        session({"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "printboard"});
    const auto fromMove = session({"force", "usermove e2e4", "printboard"});
    ASSERT_EQ(fromFen.size(), 21u);
    ASSERT_EQ(fromMove.size(), 20u);
    // Both are the "hash: " line. Before it, printboard prints the opening line, eight rows, the
    // flags heading, four castling flags and the en passant line, 15 in all, so it has index 15,
    // or 16 after setboard's static eval.
    EXPECT_EQ(fromFen[16], fromMove[15]);
}

TEST(Diagnostics, TestUnderAtkMarksTheAttackedSquaresWithoutOwnPieces) {
    expectLines(session({"testUnderAtk"}), {"Squares under attack by BLACK:", "........", "........", "xxxxxxxx",
                                            "........", "........", "........", "........", "........"});
    // With Black to move the attacks shown are White's. The rook covers the a-file and b1 to d1,
    // the king its neighbours, and a1 and e1 stay unmarked because White's own pieces stand there.
    expectLines(session({"setboard 4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "testUnderAtk"}),
                {"static eval: *", "Squares under attack by WHITE:", "x.......", "x.......", "x.......", "x.......",
                 "x.......", "x.......", "x..xxx..", ".xxx.x.."});
}

TEST(Diagnostics, PerftCountsAndClampsNegativeDepth) {
    // A negative or unreadable depth counts like depth 0, which is the position itself: 1.
    expectLines(session({"perft 0", "perft 1", "perft 3", "perft -2", "perft x"}),
                {"1 time: *", "20 time: *", "8902 time: *", "1 time: *", "1 time: *"});
}

TEST(Diagnostics, DivideListsTheLegalMovesInGenerationOrder) {
    expectLines(session({"divide 1"}),
                {"b1a3: 1", "b1c3: 1", "g1f3: 1", "g1h3: 1", "a2a3: 1", "a2a4: 1", "b2b3: 1", "b2b4: 1", "c2c3: 1",
                 "c2c4: 1", "d2d3: 1", "d2d4: 1", "e2e3: 1", "e2e4: 1", "f2f3: 1", "f2f4: 1", "g2g3: 1", "g2g4: 1",
                 "h2h3: 1", "h2h4: 1", "Done. NumMoves: 20"});
}

TEST(Diagnostics, DivideSkipsPinnedMovesAndRestoresThePosition) {
    const std::string fen = "setboard 4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1";
    const auto before = session({fen, "printboard"});
    const auto out = session({fen, "divide 2", "printboard"});
    // The 11 extra lines are ten moves and the "Done" line. The rook pinned on the e-file has e3
    // to e8, the king d1, f1, d2 and f2.
    ASSERT_EQ(out.size(), before.size() + 11);
    EXPECT_EQ(out[11], "Done. NumMoves: 10");
    for (std::size_t i = 1; i < 11; ++i) EXPECT_EQ(out[i].find("e2d2"), std::string::npos) << out[i];
    // Equality here includes the hash line, so a move that divide failed to take back in full
    // would show. Index 0 is the static eval in both outputs; the board starts at 12 in one and 1
    // in the other.
    EXPECT_EQ(std::vector<std::string>(out.begin() + 12, out.end()),
              std::vector<std::string>(before.begin() + 1, before.end()));
}

TEST(Diagnostics, DivideWithoutADepthOrWithACapturableKingCountsNothing) {
    // "setboard" refuses a position whose king can be taken; a book position leaves one on the board.
    const std::string textBook = makeTempDir() + "/capturable.txt";
    writeFile(textBook, "k7/8/8/8/8/8/8/R3K3 w - -\na1a2{1}\n#END#\n");
    const auto out = session({"divide 0", "divide -3", "divide x", "createbook " + textBook, "divide 2", "perft 2"});
    const auto done = std::find(out.begin(), out.end(), "done");   // after the book's report of its move
    ASSERT_NE(done, out.end());
    expectLines({out.begin(), out.begin() + 3}, {"Done. NumMoves: 0", "Done. NumMoves: 0", "Done. NumMoves: 0"});
    expectLines({done + 1, out.end()}, {"Done. NumMoves: 0", "0 time: *"});
}

TEST(Diagnostics, PrintbbShowsOneLayerAndIgnoresOtherIndexes) {
    const std::vector<std::string> kingLayer = {EMPTY_ROW, EMPTY_ROW, EMPTY_ROW, EMPTY_ROW,
                                                EMPTY_ROW, EMPTY_ROW, EMPTY_ROW, "0 0 0 0 1 0 0 0 "};
    expectLines(session({"printbb 0"}), kingLayer);
    // Text that is not a number selects layer 0, while a number out of range prints nothing.
    expectLines(session({"printbb x"}), kingLayer);
    expectLines(session({"printbb 19", "printbb -1", "printbb 99999999999"}), {});
    expectLines(session({"printbb 14"}), {"1 1 1 1 1 1 1 1 ", "1 1 1 1 1 1 1 1 ", EMPTY_ROW, EMPTY_ROW, EMPTY_ROW,
                                          EMPTY_ROW, "1 1 1 1 1 1 1 1 ", "1 1 1 1 1 1 1 1 "});
}

TEST(Diagnostics, TmpShowsWhitesAttacksNotItsPieces) {
    const auto attacks = session({"tmp"});
    const auto pieces = session({"printbb 12"});
    ASSERT_EQ(attacks.size(), 8u);
    // Rows run from rank 8 down, so index 5 is rank 3. It is empty at the start, which means marks
    // there can only be attacks.
    EXPECT_EQ(attacks[5], "1 1 1 1 1 1 1 1 ");
    EXPECT_NE(attacks, pieces);
}

TEST(Diagnostics, SeeAnswersOnlyForAPieceOfTheSideNotToMove) {
    // Squares count from a1 = 0 along the ranks, so 35 is 4 * 8 + 3, the black pawn on d5 that the
    // queen attacks. 3 is White's own queen, 34 is empty, and 64 and -1 are off the board.
    expectLines(session({"setboard 4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "see 35", "see 3", "see 34", "see 64", "see -1",
                         "see x"}),
                {"static eval: *", "1", "0", "0", "0", "0", "0"});
}

TEST(Diagnostics, EvalIsFromTheSideToMove) {
    const auto white = session({"setboard 4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "eval"});
    const auto black = session({"setboard 4k3/8/8/8/8/8/8/3QK3 b - - 0 1", "eval"});
    ASSERT_EQ(white.size(), 2u);
    ASSERT_EQ(black.size(), 2u);
    // "static eval: " is 13 characters long, so the number starts at index 13. White is a queen up
    // in both positions, and only the side to move turns the sign.
    EXPECT_GT(std::stoi(white[1].substr(13)), 0);
    EXPECT_LT(std::stoi(black[1].substr(13)), 0);
}

TEST(Diagnostics, CheckAndPrintboardReportACorruptSetUp) {
    // No black or white pawn stands behind e3, yet the set-up is accepted: setboard reports the
    // corruption with the FEN and still prints its static eval. The later commands report it again
    // without the FEN.
    expectLines(session({"setboard 4k3/8/8/8/8/8/8/4K3 b - e3 0 1", "check", "printboard"}),
                {"DATA CORRUPTION DETECTED: EN_PASS_SQUARE is set but no pawn to be captured.",
                 "4k3/8/8/8/8/8/8/4K3 b - e3 0 1", "static eval: *",
                 "DATA CORRUPTION DETECTED: EN_PASS_SQUARE is set but no pawn to be captured.",
                 "DATA CORRUPTION DETECTED: EN_PASS_SQUARE is set but no pawn to be captured.", "[current board]", "*",
                 "*", "*", "*", "*", "*", "*", "*", "flags set:", "en passant square: e3", "hash: *", "moving side: B",
                 "num_halfmoves: 0", "num_fullmoves: 1", "[/current board]"});
}

}  // namespace
