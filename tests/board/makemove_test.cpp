/*
 * Checks that making and unmaking moves keeps a position whole: bitboard layers, mailbox, key,
 * material, castling rights, en-passant square and counters. Most tests set a position up, take a
 * snapshot, make a move, compare the fields with literal values, let expectInSync recompute the
 * derived parts, then unmake and compare with the snapshot. Moves are undone in reverse order,
 * because unmakeMove takes no move and returns to whatever state was saved last. The closing tests
 * repeat the same cycle recursively over generated moves, where expected values cannot be written
 * by hand.
 */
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
#include "support/engine_records.h"

namespace {

class MakeMoveTest : public EngineRecords {
protected:
    // GoogleTest calls this once, before the first test of the suite, so the shared tables exist
    // by the time a test sets up a position.
    static void SetUpTestSuite() { buildTablesOnce(); }
};

// A packed move keeps the from square in its low six bits, the to square in the next six and the
// moving piece in the four above; kind and promotion lie higher. 0x570C is 12 + 28 * 64 + 5 *
// 4096: from 12, to 28, piece 5 (WP), with nothing above because the move is QUIET.
constexpr Move E2E4 = 0x570C;
constexpr Move WHITE_KING_SIDE = 0x100184;
constexpr Move WHITE_QUEEN_SIDE = 0x80084;
constexpr Move BLACK_KING_SIDE = 0x106FBC;
constexpr Move BLACK_QUEEN_SIDE = 0x86EBC;
constexpr Move E7E8_QUEEN = 0x215F34;
constexpr Move E5D6_EN_PASSANT = 0x65AE4;
constexpr Move D7C8_KNIGHT = 0x635EB3;

// Every derived part of the position agrees with the layers after each step.
void expectInSync(Position& pos) {
    // The key and the material balance are updated move by move, so a term that makeMove forgets
    // or applies twice shows up here as a difference from the value computed afresh.
    EXPECT_EQ(pos.hash, computeHash(pos));
    EXPECT_EQ(pos.material_balance, materialFromScratch(pos));
    ::testing::internal::CaptureStdout();
    // checkConsistency prints what it finds, so its output is captured and attached to the
    // failure. The capture has to be closed before returning, since GoogleTest allows only one
    // capture of stdout at a time.
    const bool consistent = checkConsistency(pos);
    const std::string message = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(consistent) << message;
}

// Pins the bit layout, because the tests below mix these constants with values built by
// makeMoveValue. A promotion carries the pawn as its moving piece; the piece it becomes is the
// separate last argument.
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
    setInitialPosition(pos);
    const PositionSnapshot before = PositionSnapshot::take(pos);
    makeMove(pos, E2E4);
    EXPECT_EQ(pos.moving_side, BLACK);
    // The square passed over is stored as a one-bit board: 12 to 28 passes 20. The move is packed
    // as QUIET, so makeMove has to recognise a double push without a flag of its own, and it
    // records the square even though no black pawn could capture there.
    EXPECT_EQ(pos.board_desc[EN_PASS_SQUARE], squareBit(20));
    EXPECT_EQ(pos.num_halfmoves, 0);
    EXPECT_EQ(pos.num_fullmoves, 1);
    EXPECT_EQ(pos.castle_flags, 15);
    EXPECT_EQ(pos.mb[12], EMPTY);
    EXPECT_EQ(pos.mb[28], WP);
    // The key from before the move is on top of the history.
    EXPECT_EQ(pos.hash_stack.top(), before.key);
    expectInSync(pos);
    unmakeMove(pos);
    EXPECT_EQ(PositionSnapshot::take(pos), before);
}

TEST_F(MakeMoveTest, CountersAndEnPassantOverSeveralMoves) {
    setInitialPosition(pos);
    makeMove(pos, E2E4);
    makeMove(pos, makeMoveValue(52, 36, BP, QUIET));
    EXPECT_EQ(pos.board_desc[EN_PASS_SQUARE], squareBit(44));
    // The full-move number rises after Black's move only: 1 after e2e4, 2 after the reply, and
    // still 2 after the knight move.
    EXPECT_EQ(pos.num_fullmoves, 2);
    expectInSync(pos);
    makeMove(pos, makeMoveValue(6, 21, WN, QUIET));
    // A knight move is neither a pawn move nor a capture, so the half-move counter climbs from 0
    // to 1, and the en-passant square left by the black push expires.
    EXPECT_EQ(pos.num_halfmoves, 1);
    EXPECT_EQ(pos.num_fullmoves, 2);
    EXPECT_EQ(pos.board_desc[EN_PASS_SQUARE], 0u);
    expectInSync(pos);
    for (int i = 0; i < 3; ++i) unmakeMove(pos);
    // The key of the initial position as a literal: three unmakes must lead back to exactly this
    // number, not merely to a key that agrees with the layers.
    EXPECT_EQ(pos.hash, 10806660456262643962u);
    EXPECT_EQ(pos.num_fullmoves, 1);
}

// The rights are bits: 1 and 2 for White's king and queen side, 4 and 8 for Black's. White
// castling on either side turns 15 into 12, and Black castling turns it into 3.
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
        setUpQuietly(pos, c.fen);
        const Square kingFrom = moveFrom(c.move);
        const PositionSnapshot before = PositionSnapshot::take(pos);
        makeMove(pos, c.move);
        EXPECT_EQ(pos.board_desc[c.king], squareBit(c.kingTo));
        // The king's layer can be compared whole, but the rook's layer still holds the rook that
        // did not castle, so only the two squares concerned are tested.
        EXPECT_TRUE(pos.board_desc[c.rook] & squareBit(c.rookTo));
        EXPECT_FALSE(pos.board_desc[c.rook] & squareBit(c.rookFrom));
        EXPECT_EQ(pos.mb[kingFrom], EMPTY);
        EXPECT_EQ(pos.mb[c.rookFrom], EMPTY);
        EXPECT_EQ(pos.mb[c.kingTo], c.king);
        EXPECT_EQ(pos.mb[c.rookTo], c.rook);
        EXPECT_EQ(pos.castle_flags, c.flagsAfter);
        EXPECT_EQ(pos.num_halfmoves, 6);
        expectInSync(pos);
        unmakeMove(pos);
        EXPECT_EQ(PositionSnapshot::take(pos), before);
    }
}

// Chess960 castlings: king and rook end on the g- and f-files or the c- and d-files whatever
// their files before, either may stay, or take the other's square; a move from or onto a
// castling rook's square drops its right only.
TEST_F(MakeMoveTest, Chess960CastlingsMoveKingAndRookFromAnyFile) {
    struct Case {
        const char* fen;
        Move move;
        const char* board;  // the first rank after the move
        int flagsAfter;
    };
    // The cases cover, in order: the king landing on c1 with the rook passing it, a king that
    // stays put (from and to both 6), king and rook swapping squares, the rook taking the king's
    // old square, the king taking the rook's square, and a black castling. Clearing an old square
    // after filling a new one would erase a piece in the overlapping cases.
    const Case cases[] = {
        {"rk5r/8/8/8/8/8/8/RK5R w HAha - 3 9", makeMoveValue(1, 2, WK, QUEEN_CASTLE), "..KR...R", 12},
        {"r5kr/8/8/8/8/8/8/R5KR w HAha - 3 9", makeMoveValue(6, 6, WK, KING_CASTLE), "R....RK.", 12},
        {"4k3/8/8/8/8/8/8/2RK3R w HC - 3 9", makeMoveValue(3, 2, WK, QUEEN_CASTLE), "..KR...R", 0},
        {"4k3/8/8/8/8/8/8/4RK1R w EH - 3 9", makeMoveValue(5, 6, WK, KING_CASTLE), "....RRK.", 0},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 3 9", makeMoveValue(4, 6, WK, KING_CASTLE), ".R...RK.", 0},
        {"1r2k1r1/8/8/8/8/8/8/4K3 b gb - 3 9", makeMoveValue(60, 58, BK, QUEEN_CASTLE), "..kr..r.", 0},
    };
    // The mode must be set before the position is read, because letters such as HAha name rook
    // files only in this mode.
    pos.chess960 = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpQuietly(pos, c.fen);
        const PositionSnapshot before = PositionSnapshot::take(pos);
        makeMove(pos, c.move);
        // Masking with 56 drops the file and leaves the first square of the rank: 60 gives 56, and
        // 3 gives 0.
        const Square rank = moveFrom(c.move) & 56;
        std::string board;
        for (Square s = rank; s < rank + 8; ++s) board += pos.mb[s] == EMPTY ? '.' : pieceChar(pos.mb[s]);
        EXPECT_EQ(board, c.board);
        EXPECT_EQ(pos.castle_flags, c.flagsAfter);
        EXPECT_EQ(pos.num_halfmoves, 4);
        expectInSync(pos);
        unmakeMove(pos);
        EXPECT_EQ(PositionSnapshot::take(pos), before);
    }
    // rights by rook square: the b1 rook's move drops B; the g1 rook taking on g8 drops G and g
    setUpQuietly(pos, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1");
    makeMove(pos, makeMoveValue(1, 9, WR, QUIET));
    EXPECT_EQ(pos.castle_flags, W_K_CAS_BIT | B_K_CAS_BIT | B_Q_CAS_BIT);
    expectInSync(pos);
    // Brings all four rights back, so that the capture below starts from 15 again.
    unmakeMove(pos);
    makeMove(pos, makeMoveValue(6, 62, WR, CAPTURE));
    EXPECT_EQ(pos.castle_flags, W_Q_CAS_BIT | B_Q_CAS_BIT);
    expectInSync(pos);
}

TEST_F(MakeMoveTest, CornerAndKingMovesDropExactlyTheirRights) {
    // The expected flags are 15 less the bits lost: the a1 rook taking on a8 costs 2 and 8,
    // leaving 5, while the bishop taking on h8 costs only 4, leaving 11.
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
        setUpQuietly(pos, c.fen);
        const PositionSnapshot before = PositionSnapshot::take(pos);
        makeMove(pos, c.move);
        EXPECT_EQ(pos.castle_flags, c.flagsAfter);
        expectInSync(pos);
        unmakeMove(pos);
        EXPECT_EQ(PositionSnapshot::take(pos), before);
    }
}

TEST_F(MakeMoveTest, EnPassantRemovesThePawnBehindTheTarget) {
    for (const char* fen : {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"}) {
        SCOPED_TRACE(fen);
        setUpQuietly(pos, fen);
        const bool white = pos.moving_side == WHITE;
        const Move move = white ? E5D6_EN_PASSANT : makeMoveValue(27, 20, BP, EN_PASSANT);
        // The captured pawn is not on the target square but one rank behind it as the mover sees
        // it: 43 - 8 = 35 for White, 20 + 8 = 28 for Black.
        const Square taken = white ? 35 : 28;
        const PositionSnapshot before = PositionSnapshot::take(pos);
        makeMove(pos, move);
        EXPECT_EQ(pos.mb[taken], EMPTY);
        EXPECT_EQ(pieceAt(pos, taken), EMPTY);
        EXPECT_EQ(pos.mb[moveTo(move)], white ? WP : BP);
        // The balance is counted from White's side, so a pawn won by Black makes it negative.
        EXPECT_EQ(pos.material_balance, white ? 100 : -100);
        EXPECT_EQ(pos.num_halfmoves, 0);
        EXPECT_EQ(pos.board_desc[EN_PASS_SQUARE], 0u);
        expectInSync(pos);
        unmakeMove(pos);
        EXPECT_EQ(PositionSnapshot::take(pos), before);
    }
}

// With a pawn worth 100, a knight 325, a rook 500 and a queen 975, promoting to a queen gives 975
// - 100 = 875, and taking a rook on the way adds 500 for 1375. Black's capture and promotion to a
// rook gives -(500 - 100 + 500) = -900.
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
        setUpQuietly(pos, c.fen);
        const PositionSnapshot before = PositionSnapshot::take(pos);
        makeMove(pos, c.move);
        EXPECT_EQ(pos.mb[moveTo(c.move)], c.promoted);
        EXPECT_EQ(pos.mb[moveFrom(c.move)], EMPTY);
        EXPECT_EQ(pos.board_desc[WP] | pos.board_desc[BP], 0u);
        // Compared as a change, because the positions do not start out balanced.
        EXPECT_EQ(pos.material_balance - before.material, c.materialChange);
        EXPECT_EQ(pos.num_halfmoves, 0);
        expectInSync(pos);
        unmakeMove(pos);
        EXPECT_EQ(PositionSnapshot::take(pos), before);
    }
}

TEST_F(MakeMoveTest, NullMovePassesAndComesBack) {
    setInitialPosition(pos);
    makeMove(pos, E2E4);
    // The push left this counter at 0, so it is set to 7 to make both the reset by the null move
    // and its restoration visible.
    pos.num_halfmoves = 7;
    const PositionSnapshot before = PositionSnapshot::take(pos);
    makeNullMove(pos);
    EXPECT_EQ(pos.moving_side, WHITE);
    EXPECT_EQ(pos.board_desc[EN_PASS_SQUARE], 0u);
    EXPECT_EQ(pos.num_halfmoves, 0);
    // Black is the side passing here, yet the number stays 1, whereas a real black move would
    // raise it.
    EXPECT_EQ(pos.num_fullmoves, 1);
    // The en-passant board enters the key as its own bit, so passing removes squareBit(20) along
    // with switching the side.
    EXPECT_EQ(pos.hash, before.key ^ sideKey ^ squareBit(20));
    EXPECT_EQ(pos.hash, computeHash(pos));
    // a move inside the null move is undone first
    makeMove(pos, makeMoveValue(6, 21, WN, QUIET));
    expectInSync(pos);
    unmakeMove(pos);
    unmakeNullMove(pos);
    EXPECT_EQ(PositionSnapshot::take(pos), before);
    unmakeMove(pos);
}

TEST_F(MakeMoveTest, ACaptureOfAnEmptySquareChangesNoLayer) {
    // Such a move can only come from another position; it must not index past the tables.
    setInitialPosition(pos);
    const PositionSnapshot before = PositionSnapshot::take(pos);
    for (Move move : {makeMoveValue(1, 18, WN, CAPTURE), makeMoveValue(12, 21, WP, CAPTURE_PROMOTION, QUEEN)}) {
        // The whole move is dropped, not just the capture: the knight stays on 1 and the pawn on
        // 12. The turn still passes and the state is still saved, so unmakeMove pairs with it as
        // usual.
        makeMove(pos, move);
        EXPECT_EQ(pos.board_desc, before.layers);
        EXPECT_EQ(pos.mb, before.mailbox);
        EXPECT_EQ(pos.moving_side, BLACK);
        expectInSync(pos);
        unmakeMove(pos);
        EXPECT_EQ(PositionSnapshot::take(pos), before);
    }
}

TEST_F(MakeMoveTest, UnmakeWithNoMoveEverMadeChangesNothing) {
    // Only a fresh process has history stacks that no move has touched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program anew for this statement. The child reports its
    // verdict through its exit code, 0 for an unchanged position and an empty stack; the empty
    // pattern accepts any error output.
    EXPECT_EXIT(
        {
            setInitialPosition(pos);
            const PositionSnapshot before = PositionSnapshot::take(pos);
            unmakeMove(pos);
            std::exit(PositionSnapshot::take(pos) == before && pos.board_desc_stack.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Makes every pseudo-legal move down to the depth, checking each position reached against
// the layers and each unmake against the position before the move. Positions where the mover
// left his king attacked are not expanded (their replies would take a king). A failed
// consistency check prints its own message.
void walk(Position& pos, int depth) {
    MoveList list;
    generateMoves(pos, list);
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const Move move = list.moves[i];
        const PositionSnapshot before = PositionSnapshot::take(pos);
        makeMove(pos, move);
        const bool inSync = pos.hash == computeHash(pos) && pos.material_balance == materialFromScratch(pos);
        // The turn has already passed, so this asks about the side that just moved. Generated
        // moves are only pseudo-legal, which is why the question comes after the move.
        const bool legal = !moverInCheck(pos);
        // After an illegal move the consistency check is skipped and counts as passed; the key,
        // the material and the unmake are still tested.
        const bool consistent = !legal || checkConsistency(pos);
        if (inSync && consistent && legal && depth > 1) walk(pos, depth - 1);
        // Runs whatever the checks found, so that an early return below does not leave this move
        // on the board.
        unmakeMove(pos);
        const bool restored = PositionSnapshot::take(pos) == before;
        if (!inSync || !consistent || !restored) {
            ADD_FAILURE() << "move " << move << (inSync ? "" : " leaves key or material out of sync")
                          << (consistent ? "" : " leaves the position inconsistent")
                          << (restored ? "" : " is not undone exactly");
            // Ends this level only: the caller still unmakes its own move and compares it, so one
            // fault can be reported at several levels.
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
        setUpQuietly(pos, fen);
        // Depth 3 checks the positions after one, two and three moves. Between them the positions
        // offer castlings, en-passant captures and promotions.
        walk(pos, 3);
    }
}

}  // namespace
