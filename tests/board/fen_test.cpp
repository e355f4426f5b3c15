#include "board/fen.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "board/makemove.h"
#include "board/position.h"
#include "board/random.h"
#include "frontend/engine.h"
#include "movegen/generate.h"
#include "movegen/legal.h"
#include "support/position_snapshot.h"
#include "support/engine_records.h"

namespace {

class FenTest : public EngineRecords {
protected:
    // Googletest runs this once before the first test of the suite, so the tables exist even when
    // a filter selects a single test.
    static void SetUpTestSuite() { buildTablesOnce(); }
};

// Sets the position up, returning what it printed.
std::string setUp(Position& pos, const std::string& fen, bool* accepted = nullptr) {
    ::testing::internal::CaptureStdout();
    const bool result = setBoardFromFEN(pos, fen);
    // The pointer is optional: a caller interested in the printed text or the resulting fields
    // leaves it out.
    if (accepted) *accepted = result;
    return ::testing::internal::GetCapturedStdout();
}

std::string consistencyMessage(const Position& pos) {
    ::testing::internal::CaptureStdout();
    // The returned bool is dropped here; an empty string stands for a consistent position, which
    // the end of ConsistencyCheckNamesTheFirstBrokenInvariant confirms.
    checkConsistency(pos);
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(FenTest, PositionAfterADoublePushEqualsTheMadeMove) {
    setInitialPosition(pos);
    // 0x570C is e2-e4: 12 + 28 * 64 + 5 * 4096, that is from square 12, to square 28, piece WP.
    makeMove(pos, 0x570C);
    // The key has to be copied before unmakeMove, which puts the starting key back into pos.hash.
    const std::uint64_t madeKey = pos.hash;
    unmakeMove(pos);
    bool accepted = false;
    EXPECT_EQ(setUp(pos, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", &accepted), "");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(pos.moving_side, BLACK);
    EXPECT_EQ(pos.castle_flags, 15);
    // Squares count from a1 = 0 to h8 = 63, so the bit for e3, the square passed over, is 2 * 8 +
    // 4 = 20.
    EXPECT_EQ(pos.board_desc[EN_PASS_SQUARE], 0x100000u);
    EXPECT_EQ(pos.hash, madeKey);
    EXPECT_EQ(pos.num_halfmoves, 0);
    EXPECT_EQ(pos.num_fullmoves, 1);
    EXPECT_EQ(pos.material_balance, 0);
}

TEST_F(FenTest, BareKingsAndTheirDerivedLayers) {
    EXPECT_EQ(setUp(pos, "8/8/8/8/8/8/8/K6k w - - 0 1"), "");
    // The last rank of the placement is rank 1, so in K6k the white king lands on 0 and, six empty
    // squares later, the black one on 7.
    EXPECT_EQ(pos.board_desc[WK], squareBit(0));
    EXPECT_EQ(pos.board_desc[BK], squareBit(7));
    EXPECT_EQ(pos.board_desc[All_idx], squareBit(0) | squareBit(7));
    // The rotated layers hold the same occupancy with its bits rearranged, so the expected words
    // come from the lookup tables instead of squareBit. A reader that filled All_idx alone would
    // fail here.
    EXPECT_EQ(pos.board_desc[All90R_idx], bit90R[0] | bit90R[7]);
    EXPECT_EQ(pos.board_desc[All45L_idx], bit45L[0] | bit45L[7]);
    EXPECT_EQ(pos.castle_flags, 0);
    EXPECT_EQ(pos.board_desc[EN_PASS_SQUARE], 0u);
    EXPECT_EQ(pos.moving_side, WHITE);
    EXPECT_EQ(pos.mb[0], WK);
    EXPECT_EQ(pos.mb[7], BK);
    EXPECT_EQ(pos.hash, computeHash(pos));
}

TEST_F(FenTest, MissingCountersReadAsZero) {
    EXPECT_EQ(setUp(pos, "4k3/8/8/8/8/8/8/4K3 w - -"), "");
    EXPECT_EQ(pos.num_halfmoves, 0);
    EXPECT_EQ(pos.num_fullmoves, 0);
    ::testing::internal::CaptureStdout();
    printBoard(pos);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("\nnum_fullmoves: 0\n"), std::string::npos);
    // A counter is read up to its first character that is no digit, so 12abc gives 12, and a minus
    // sign is accepted.
    setUp(pos, "4k3/8/8/8/8/8/8/4K3 w - - 12abc -3");
    EXPECT_EQ(pos.num_halfmoves, 12);
    EXPECT_EQ(pos.num_fullmoves, -3);
}

// Counters at the integer limits would overflow with the next move; they are held within
// a billion, which no game reaches.
TEST_F(FenTest, CountersBeyondAnyGameAreHeldWhereMovesCannotOverflowThem) {
    // INT_MAX comes down to 1000000000, which leaves room for 1147483647 further increments.
    setUp(pos, "4k3/8/8/8/8/8/8/4K3 b - - 2147483647 2147483647");
    EXPECT_EQ(pos.num_halfmoves, 1000000000);
    EXPECT_EQ(pos.num_fullmoves, 1000000000);
    // The lower end is held in the same way. The second number does not fit an int at all, so its
    // size has to be handled while it is read, not after a conversion that has wrapped.
    setUp(pos, "4k3/8/8/8/8/8/8/4K3 b - - -2147483648 -99999999999");
    EXPECT_EQ(pos.num_halfmoves, -1000000000);
    EXPECT_EQ(pos.num_fullmoves, -1000000000);
}

// Each letter flips one bit: K 1, Q 2, k 4, q 8. So KK gives 1 ^ 1 = 0 and KQkqK gives 15 ^ 1 =
// 14, while X and Z change nothing.
TEST_F(FenTest, CastlingLettersToggleTheirBits) {
    const struct {
        const char* field;
        int flags;
    } cases[] = {{"KQkq", 15}, {"KK", 0}, {"K", 1}, {"Qk", 6}, {"-", 0}, {"qXkZ", 12}, {"KQkqK", 14}};
    for (const auto& c : cases) {
        // Kings and rooks stand on their home squares, so none of the flag combinations tried here
        // contradicts the board.
        setUp(pos, std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.field + " - 0 1");
        EXPECT_EQ(pos.castle_flags, c.flags) << c.field;
    }
}

TEST_F(FenTest, LenientFieldsThatStillDescribeAPosition) {
    // letters that name no piece fill their square, "/" is only a separator, extra fields are
    // ignored, and only the first characters of the side and en-passant fields count
    bool accepted = false;
    // The x uses up g1, which keeps the count at 64 squares, and leaves that square empty.
    setUp(pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBxR w KQkq - 0 1", &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(pos.mb[6], EMPTY);
    // The doubled slash adds no rank: 8 + 6 * 8 + 8 squares still make 64.
    setUp(pos, "4k3//8/8/8/8/8/8/4K3 white - - 0 1 extra fields", &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(pos.moving_side, WHITE);
    // f3 is 2 * 8 + 5 = 21. With a white pawn on f4 and black to move, it is a square that a
    // double push could have left.
    setUp(pos, "\t 4k3/8/8/8/4pP2/8/8/4K3   b  -  f3x 0 1", &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(pos.board_desc[EN_PASS_SQUARE], squareBit(21));
    EXPECT_EQ(pos.hash, computeHash(pos));
    // nine promoted queens and no pawns are still a position a game can reach
    setUp(pos, "QQQQQQQQ/Q7/8/8/8/8/8/4K2k w - - 0 1", &accepted);
    EXPECT_TRUE(accepted);
    // One queen is the original and eight are promoted pawns, so nine is the most a side can have;
    // the two kings do not affect the balance.
    EXPECT_EQ(pos.material_balance, 9 * 975);
}

TEST_F(FenTest, UnrepresentablePositionsAreRefusedAndChangeNothing) {
    const char* refused[] = {
        "",
        "   ",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",      // 63 squares
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",    // 65 squares
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR9 w KQkq - 0 1",    // a run past the end
        "99999999999999999999999999999999999999999999999999999999 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",                  // no side
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",           // no en-passant field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i3 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq E3 0 1",
        "8/8/8/8/8/8/8/7k w - - 0 1",                                   // no white king
        "k7/8/8/8/8/8/8/K6k w - - 0 1",                                 // two black kings
        "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // nine white pawns
        "rnbqkbnr/pppppppp/8/8/8/Q7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // a queen more than a game gives
        "rnbqkbnr/pppppppp/rr6/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // two black rooks too many
        "QQQQQQQQ/QQ6/8/8/8/8/8/4K2k w - - 0 1",                       // ten queens
    };
    for (const char* fen : refused) {
        SCOPED_TRACE(fen);
        ASSERT_EQ(setUp(pos, "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 7 30"), "");
        xboard.playing = true;
        const PositionSnapshot before = PositionSnapshot::take(pos);
        bool accepted = true;
        EXPECT_EQ(setUp(pos, fen, &accepted), "");
        EXPECT_FALSE(accepted);
        EXPECT_EQ(PositionSnapshot::take(pos), before);
        EXPECT_TRUE(xboard.playing);
    }
    xboard.playing = false;
}

// The Chess960 castling field, as Shredder-FEN or X-FEN, read into the rights and the rooks
// they castle with, and written back in the form it was read in.
TEST_F(FenTest, Chess960CastlingFieldsNameTheirRooks) {
    struct Case {
        const char* fen;
        int flags;
        const char* rooks;    // the rook squares of the rights held, white K, Q, black k, q
        const char* written;  // the castling field positionToFen gives
    };
    const Case cases[] = {
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 15, "h1f1h8f8", "HFhf"},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", 15, "h1f1h8f8", "KQkq"},
        {"rkr5/ppp5/8/8/8/8/PPP5/RKR5 w CAca - 0 1", 15, "c1a1c8a8", "CAca"},
        {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 3, "g1e1", "GE"},
        // the inner of two king-side rooks by its file, the outer one as K
        {"r3k1rr/8/8/8/8/8/8/R3K1RR w Gg - 0 1", 5, "g1g8", "Gg"},
        {"r3k1rr/8/8/8/8/8/8/R3K1RR w KQg - 0 1", 7, "h1a1g8", "KQg"},
        {"r3k1rr/8/8/8/8/8/8/R3K1RR w Gkq - 0 1", 13, "g1h8a8", "Gkq"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - - 0 1", 0, "", "-"},
    };
    pos.chess960 = true;
    for (const Case& c : cases) {
        bool accepted = false;
        EXPECT_EQ(setUp(pos, c.fen, &accepted), "") << c.fen;
        ASSERT_TRUE(accepted) << c.fen;
        EXPECT_EQ(pos.castle_flags, c.flags) << c.fen;
        std::string rooks;
        for (int right = 0; right < 4; ++right)
            if (pos.castle_flags & (1 << right))
                rooks += squareName(pos.castling.castlings[right < 2 ? WHITE : BLACK][right & 1].rookFrom);
        EXPECT_EQ(rooks, c.rooks) << c.fen;
        const std::string fen = positionToFen(pos);
        EXPECT_EQ(splitWords(fen)[2], c.written) << c.fen;
        // what is written reads back into the same position
        const std::uint64_t key = pos.hash;
        ASSERT_TRUE(setBoardFromFEN(pos, fen)) << fen;
        EXPECT_EQ(pos.hash, key) << fen;
        EXPECT_EQ(positionToFen(pos), fen);
    }
}

TEST_F(FenTest, FenWrittenWithItsSixFields) {
    setInitialPosition(pos);
    EXPECT_EQ(positionToFen(pos), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    makeMove(pos, 0x570C);
    EXPECT_EQ(positionToFen(pos), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    // outside the chess960 mode the rights are written as KQkq, whatever rooks castle
    setUp(pos, "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 7 30");
    EXPECT_EQ(positionToFen(pos), "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 7 30");
}

// The orthodox start is Chess960's position 518 as well: read in either mode and either form it
// has the orthodox key, the one the book stores. Rights to other rooks change the key.
TEST_F(FenTest, Chess960KeysAreOrthodoxWhereTheCastlingsAre) {
    setInitialPosition(pos);
    const std::uint64_t orthodox = pos.hash;
    pos.chess960 = true;
    for (const char* field : {"KQkq", "HAha", "AHah", "KAka"}) {
        ASSERT_TRUE(setBoardFromFEN(pos, std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ") + field +
                                             " - 0 1"));
        EXPECT_EQ(pos.hash, orthodox) << field;
    }
    ASSERT_TRUE(setBoardFromFEN(pos, "r3k1rr/8/8/8/8/8/8/R3K1RR w Kk - 0 1"));
    const std::uint64_t outer = pos.hash;
    ASSERT_TRUE(setBoardFromFEN(pos, "r3k1rr/8/8/8/8/8/8/R3K1RR w Gg - 0 1"));
    EXPECT_NE(pos.hash, outer);
    EXPECT_EQ(pos.hash, computeHash(pos));
    pos.chess960 = false;
    ASSERT_TRUE(setBoardFromFEN(pos, "r3k1rr/8/8/8/8/8/8/R3K1RR w Kk - 0 1"));
    EXPECT_EQ(pos.hash, outer);
    // setting up the initial position keeps the mode and restores orthodox castling
    pos.chess960 = true;
    ASSERT_TRUE(setBoardFromFEN(pos, "rkr5/ppp5/8/8/8/8/PPP5/RKR5 w CAca - 0 1"));
    setInitialPosition(pos);
    EXPECT_TRUE(pos.chess960);
    EXPECT_EQ(pos.hash, orthodox);
    EXPECT_EQ(pos.castling.castlings[WHITE][KING_SIDE].rookFrom, 7);
}

// A Chess960 castling field that names no rook, two rooks on one side of a king, or anything
// but rights is refused, silently, and changes nothing; the caller answers for it.
TEST_F(FenTest, Chess960CastlingFieldsThatNameNoCastlingAreRefused) {
    const char* refused[] = {
        "rkr5/ppp5/8/8/8/8/PPP5/RKR5 w D - 0 1",       // no rook on d1
        "rkr5/ppp5/8/8/8/8/PPP5/RKR5 w b - 0 1",       // the black king's own file
        "4k3/8/8/8/8/8/8/4K3 w K - 0 1",               // no rook on the king side
        "4k3/8/8/8/8/8/8/R3K3 w K - 0 1",              // a rook on the other side only
        "1k1r3r/8/8/8/8/8/8/1K1R3R w DH - 0 1",        // two king-side rooks
        "1k1r3r/8/8/8/8/8/8/1K1R3R w KD - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KH - 0 1",           // one rook named twice
        "r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1",
        "r3k2r/8/8/8/8/8/4K3/R6R w K - 0 1",            // the king off its first rank
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkqx - 0 1",        // a character that is no right
        "r3k2r/8/8/8/8/8/R7/4K2R w A - 0 1",           // the rook off the king's rank
    };
    const char* kept[] = {"r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 7 30", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1"};
    pos.chess960 = true;
    for (const char* before : kept)
        for (const char* fen : refused) {
            SCOPED_TRACE(fen);
            ASSERT_EQ(setUp(pos, before), "");
            const PositionSnapshot snapshot = PositionSnapshot::take(pos);
            const std::string written = positionToFen(pos);
            bool accepted = true;
            EXPECT_EQ(setUp(pos, fen, &accepted), "");
            EXPECT_FALSE(accepted);
            EXPECT_EQ(PositionSnapshot::take(pos), snapshot);
            EXPECT_EQ(positionToFen(pos), written);
            EXPECT_EQ(pos.castling.castlings[WHITE][KING_SIDE].rookFrom, written.find('G') != std::string::npos ? 6 : 7);
        }
    // the same fields outside the chess960 mode keep their orthodox reading
    pos.chess960 = false;
    EXPECT_EQ(setUp(pos, "1k1r3r/8/8/8/8/8/8/1K1R3R w DH - 0 1"), "");
    EXPECT_EQ(pos.castle_flags, 0);
}

TEST_F(FenTest, AcceptedSetUpEndsPlay) {
    xboard.playing = true;
    const std::string line = "setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1";
    ::testing::internal::CaptureStdout();
    handleSetboard(xboard, CommandLine{line, std::string_view(line).substr(9)});
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(xboard.playing);
}

TEST_F(FenTest, AReadingNeverWritesPastItsSquares) {
    // Under the address sanitizer a write past the 64 scratch squares would stop this test.
    const std::string longPlacement(100000, 'p');
    bool accepted = true;
    // Here the excess comes from letters, each of which fills one square.
    setUp(pos, longPlacement + " w - - 0 1", &accepted);
    EXPECT_FALSE(accepted);
    // Here it comes from runs: 1000 eights ask for 8000 squares, so a skip over empty squares
    // needs the same bound as a piece.
    setUp(pos, std::string(1000, '8') + " w - - 0 1", &accepted);
    EXPECT_FALSE(accepted);
}

TEST_F(FenTest, NoPositionTheReaderAcceptsOverflowsAMoveList) {
    // The richest positions within a game's material: nine queens with every other piece (the
    // second has the most pseudo-legal moves, 220, that a long random search found).
    const char* fens[] = {
        "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",
        "n2Q3q/R4Q2/2Q4Q/4Q3/1Q4Q1/3Q4/R4Q1q/qNBBnNkK w - - 0 1",
        "3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - - 0 1",
        "QQQQQQQQ/Q7/8/RRBBNN2/8/8/8/4K2k w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        bool accepted = false;
        setUp(pos, fen, &accepted);
        // A refused string would leave the previous position in place, and its moves would be
        // counted again, so the test stops instead.
        ASSERT_TRUE(accepted);
        MoveList list;
        generateMoves(pos, list);
        // The bound is tested on pseudo-legal moves, because generateMoves puts those in the list,
        // including ones that leave the king attacked.
        EXPECT_LT(list.count, std::uint32_t(MAX_MOVES));
    }
    setUp(pos, "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    MoveList legal;
    legalMoves(pos, legal);
    // An exact count catches a generator that loses moves, which the upper bound above would let
    // through.
    EXPECT_EQ(legal.count, 218u);
}

TEST_F(FenTest, AFlawedPositionIsKeptAndReportedWithItsText) {
    // Each castling case misplaces the king or the rook that the right needs, whichever side is to
    // move. The en-passant cases are e3 without a pawn on e4, e3 with white to move, d6 with black
    // to move, and e4, which lies on neither rank 3 nor rank 6.
    const struct {
        const char* fen;
        const char* message;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K1R1 w K - 0 1",
         "W_K_CAS_BIT set when there is no rook to castle with."},
        {"4k3/8/8/8/8/8/8/3K3R w K - 0 1", "W_K_CAS_BIT set when WK is not in starting pos."},
        {"4k3/8/8/8/8/8/8/1R2K3 w Q - 0 1", "W_Q_CAS_BIT set when there is no rook to castle with."},
        {"4k3/8/8/8/8/8/8/R4K2 w Q - 0 1", "W_Q_CAS_BIT set when WK is not in starting pos."},
        {"3k3r/8/8/8/8/8/8/4K3 b k - 0 1", "B_K_CAS_BIT set when BK is not in starting pos."},
        {"4k1r1/8/8/8/8/8/8/4K3 b k - 0 1", "B_K_CAS_BIT set when there is no rook to castle with."},
        {"r2k4/8/8/8/8/8/8/4K3 b q - 0 1", "B_Q_CAS_BIT set when BK is not in starting pos."},
        {"4k3/8/8/8/8/8/8/4K3 b q - 0 1", "B_Q_CAS_BIT set when there is no rook to castle with."},
        {"4k3/8/8/8/8/8/8/4K3 b K - 0 1", "W_K_CAS_BIT set when there is no rook to castle with."},
        {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", "EN_PASS_SQUARE is set but no pawn to be captured."},
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "EN_PASS_SQUARE is set but no pawn to be captured."},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", "EN_PASS_SQUARE is set but no pawn to be captured."},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1",
         "EN_PASS_SQUARE is not possible (not on the two ranks in front of pawns."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        bool accepted = false;
        // Loading prints the FEN on a second line after the message, whereas checkConsistency
        // alone, called below, prints just the message.
        EXPECT_EQ(setUp(pos, c.fen, &accepted),
                  std::string("DATA CORRUPTION DETECTED: ") + c.message + "\n" + c.fen + "\n");
        EXPECT_TRUE(accepted);
        // The flaw lies in what the fields claim, so the key must still match them exactly.
        EXPECT_EQ(pos.hash, computeHash(pos));
        EXPECT_EQ(consistencyMessage(pos), std::string("DATA CORRUPTION DETECTED: ") + c.message + "\n");
    }
}

// The order of the checks decides the message. A black knight added on e1 also puts
// BLACK_OCCUPIED_idx and the mailbox out of step, yet the overlap with the white king, layers 0
// and 9, is what gets reported.
TEST_F(FenTest, ConsistencyCheckNamesTheFirstBrokenInvariant) {
    const struct {
        // Lambdas without captures convert to this plain function pointer; their parameter hides
        // the fixture's pos.
        void (*corrupt)(Position&);
        std::string message;
    } cases[] = {
        {[](Position& pos) { pos.board_desc[BN] |= squareBit(4); }, "overlap in board_desc found. Between layers 0 and 9"},
        {[](Position& pos) { pos.board_desc[WR] |= squareBit(63); }, "overlap in board_desc found. Between layers 4 and 10"},
        {[](Position& pos) { pos.board_desc[WHITE_OCCUPIED_idx] ^= squareBit(30); }, "WHITE_OCCUPIED_idx is not in sync."},
        {[](Position& pos) { pos.board_desc[BLACK_OCCUPIED_idx] ^= squareBit(30); }, "BLACK_OCCUPIED_idx is not in sync."},
        {[](Position& pos) { pos.board_desc[All_idx] ^= squareBit(30); }, "All_idx is not in sync."},
        {[](Position& pos) { pos.board_desc[All90R_idx] ^= 1; },
         "inconsistency between board_desc[All_idx] and board_desc[All90R_idx]"},
        {[](Position& pos) { pos.board_desc[All45R_idx] ^= 1; },
         "inconsistency between board_desc[All_idx] and board_desc[All45R_idx]"},
        {[](Position& pos) { pos.board_desc[All45L_idx] ^= 1; },
         "inconsistency between board_desc[All_idx] and board_desc[All45L_idx]"},
        {[](Position& pos) { pos.mb[30] = WQ; }, "inconsistency between mb and BB representations."},
        {[](Position& pos) { pos.mb[4] = EMPTY; }, "inconsistency between mb and BB representations."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each corruption starts from a fresh position, so damage from one case cannot decide the
        // message of the next.
        setInitialPosition(pos);
        c.corrupt(pos);
        EXPECT_EQ(consistencyMessage(pos), "DATA CORRUPTION DETECTED: " + c.message + "\n");
    }
    setInitialPosition(pos);
    // Changing the key alone leaves the board intact, so the earlier checks pass and the hash
    // check is reached. The expected number is the starting position's key, so different key
    // tables would change it.
    pos.hash ^= 5;
    EXPECT_EQ(consistencyMessage(pos), "DATA CORRUPTION DETECTED: hash inconsistent. (" + std::to_string(pos.hash) +
                                        " expected 10806660456262643962)\n");
    setInitialPosition(pos);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(checkConsistency(pos));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// These tests work on text alone, so the suite adds no table building of its own.
class StartsWithTest : public EngineRecords {};

// The prefix is the first argument. Case matters, a text shorter than the prefix does not match,
// and an empty prefix matches.
TEST_F(StartsWithTest, BytewisePrefix) {
    EXPECT_TRUE(startsWith("st ", "st 5"));
    EXPECT_FALSE(startsWith("st ", "st"));
    EXPECT_TRUE(startsWith("xboard", "xboard"));
    EXPECT_FALSE(startsWith("xboard", "XBOARD"));
    EXPECT_TRUE(startsWith("", "anything"));
    EXPECT_FALSE(startsWith("go", ""));
}

class LenientNumberTest : public EngineRecords {};

// Leading blanks are skipped, a sign must touch its digits, and reading stops at the first other
// character; without digits the result is 0. Values out of range saturate instead of wrapping, so
// 2147483648 gives INT_MAX.
TEST_F(LenientNumberTest, IntegersAsTheEngineReadsThem) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"", 0},           {"abc", 0},          {"  42", 42},         {"\t7x", 7},
        {"-7 1", -7},      {"+3", 3},           {"- 3", 0},           {"3.9", 3},
        {"2147483647", INT_MAX},                {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},               {"-99999999999999999999999", INT_MIN},
        {"99999999999999999999999", INT_MAX},   {"007", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(readLenientInt(c.text), c.value) << '"' << c.text << '"';
}

// An exponent without digits is dropped, so 1e reads as 1. 0x10 stops at the x and gives 0, inf
// and nan do not count as numbers, and 1e999 is held at DBL_MAX instead of becoming infinite.
TEST_F(LenientNumberTest, DecimalsAsTheEngineReadsThem) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},       {"x", 0.0},          {"0.5", 0.5},        {" 12.5abc", 12.5},
        {"-.25", -0.25}, {".", 0.0},          {"1e3", 1000.0},     {"1e", 1.0},
        {"2E-1", 0.2},   {"7.", 7.0},         {"inf", 0.0},        {"nan", 0.0},
        {"0x10", 0.0},   {"1e999", DBL_MAX},  {"-1e999", -DBL_MAX}, {"+4", 4.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(readLenientDouble(c.text), c.value) << '"' << c.text << '"';
    // only the characters of the view count, not what follows it in memory
    const std::string digits = "12345";
    // The view ends after 12 but the 3 follows directly in memory, so a reader that looked for a
    // terminating zero would return 12345.
    EXPECT_EQ(readLenientInt(std::string_view(digits).substr(0, 2)), 12);
    EXPECT_DOUBLE_EQ(readLenientDouble(std::string_view(digits).substr(0, 3)), 123.0);
}

}  // namespace
