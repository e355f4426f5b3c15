#include "notation/notation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "movegen/legal.h"
#include "support/position_snapshot.h"
#include "support/engine_records.h"

namespace {

class NotationTest : public EngineRecords {
protected:
    static void SetUpTestSuite() { buildTablesOnce(); }
};

TEST_F(NotationTest, MovesAsCoordinateText) {
    const struct {
        // Both zero and all ones print as null. 0x215F34 is e7 (52) to e8 (60) with piece 5, kind
        // 1 and promotion code 1, the queen. The last row shows that an order key does not alter
        // the text.
        Move move;
        const char* text;
    } cases[] = {
        {0, "null"},
        {0xFFFFFFFF, "null"},
        {0x570C, "e2e4"},
        {0x215F34, "e7e8q"},
        {0x635EB3, "d7c8n"},
        {makeMoveValue(52, 60, WP, PROMOTION, BISHOP), "e7e8b"},
        {makeMoveValue(52, 60, WP, PROMOTION, ROOK), "e7e8r"},
        {0x100184, "e1g1"},
        {0x86EBC, "e8c8"},
        {0x65AE4, "e5d6"},
        {withOrderKey(0x570C, 200), "e2e4"},
    };
    for (const auto& c : cases) EXPECT_EQ(moveToString(c.move), c.text) << std::hex << c.move;
}

TEST_F(NotationTest, APromotionWithoutAPieceIsAnInternalError) {
    // This style runs the test program afresh for the dying statement instead of going on in a
    // plain fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The promotion codes run from 1 to 4, so 0 and 5 are the nearest values on either side.
    EXPECT_DEATH(moveToString(makeMoveValue(52, 60, WP, PROMOTION, 0)), "move");
    EXPECT_DEATH(moveToString(makeMoveValue(52, 60, WP, PROMOTION, 5)), "move");
}

TEST_F(NotationTest, TextNamesTheLegalMoveOfTheSideToMove) {
    // After the four square characters, further text is ignored for an ordinary move, so e2e4x
    // still gives e2e4. A promotion needs exactly one lower-case letter out of q, r, b and n: a
    // missing letter, a capital or a second letter gives 0.
    const struct {
        const char* fen;
        const char* text;
        Move move;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 0x570C},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", makeMoveValue(6, 21, WN, QUIET)},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4x", 0x570C},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4 ", 0x570C},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5", 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 0x215F34},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", makeMoveValue(52, 60, WP, PROMOTION, KNIGHT)},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8r", makeMoveValue(52, 60, WP, PROMOTION, ROOK)},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8b", makeMoveValue(52, 60, WP, PROMOTION, BISHOP)},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8=q", 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8qq", 0},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8k", 0},
        {"k1r5/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7c8n", 0x635EB3},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0x65AE4},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0x100184},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 0x86EBC},
        // without the right the king cannot reach g1 at all
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1g1", 0},
        // the knight on d2 is pinned against its king
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 0},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e1d1", makeMoveValue(4, 3, WK, QUIET)},
        // castling out of or through check is not generated; into check it is illegal
        {"r3k2r/8/8/8/8/8/5p2/R3K2R w KQkq - 0 1", "e1g1", 0},
        {"r3k2r/8/8/8/8/8/7b/R3K2R w KQkq - 0 1", "e1g1", 0},
        {"r3k2r/8/8/8/8/8/7b/R3K2R w KQkq - 0 1", "e1c1", 0x80084},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.text);
        setUpQuietly(pos, c.fen);
        // Compared on every row, also those that give 0, so a failed lookup may not leave a trace
        // either.
        const PositionSnapshot before = PositionSnapshot::take(pos);
        EXPECT_EQ(parseMove(pos, c.text), c.move);
        EXPECT_EQ(PositionSnapshot::take(pos), before);
    }
}

TEST_F(NotationTest, TextThatNamesNoSquaresMatchesNothing) {
    setUpQuietly(pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Covers text that is too short, files and ranks just outside the board, capitals, shifted
    // characters, and bytes that are negative where char is signed.
    for (const char* text : {"", "e", "e2", "e2e", "i2e4", "e0e4", "e2e9", "E2E4", "e2 e4", "2e4e", "\xff\xff\xff\xff"})
        EXPECT_EQ(parseMove(pos, text), 0u) << '"' << text << '"';
    // The text ends exactly where its storage ends: nothing past it is read (the address
    // sanitizer would stop the test otherwise).
    for (std::size_t length = 0; length <= 5; ++length) {
        // The copy has no terminating zero, so only the length in the view marks the end.
        const std::unique_ptr<char[]> exact(new char[length]);
        std::memcpy(exact.get(), "e2e4q", length);
        // From four characters on the move is found; at five the trailing q is ignored, because
        // e2e4 is no promotion.
        EXPECT_EQ(parseMove(pos, std::string_view(exact.get(), length)), length >= 4 ? 0x570Cu : 0u) << length;
    }
}

TEST_F(NotationTest, APositionWhereTheKingCanBeTakenGivesNoMove) {
    // White to move with the black king already in check from the rook.
    setUpQuietly(pos, "4k3/8/8/8/8/8/8/4RK2 w - - 0 1");
    const PositionSnapshot before = PositionSnapshot::take(pos);
    // An ordinary rook move is refused just like the capture of the king on e8, since the position
    // itself is illegal.
    EXPECT_EQ(parseMove(pos, "e1e2"), 0u);
    EXPECT_EQ(parseMove(pos, "e1e8"), 0u);
    EXPECT_EQ(PositionSnapshot::take(pos), before);
}

// Chess960 castling in the notations of both protocols: each castling written, and each text a
// front end may send read, in positions where the king's step to its castled square is also an
// ordinary king move, where the king stays, and where king and rook change squares.
TEST_F(NotationTest, Chess960CastlingInEveryNotation) {
    struct Case {
        const char* fen;
        int side;
        const char* kingTakesRook;
        const char* kingStep;  // the king's step to its castled square, when no other move is written so
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", KING_SIDE, "e1g1", "e1g1"},  // onto the rook's square
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", QUEEN_SIDE, "e1b1", "e1c1"},
        {"1r2k1r1/8/8/8/8/8/8/4K3 b gb - 0 1", QUEEN_SIDE, "e8b8", "e8c8"},
        {"r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", KING_SIDE, "g1h1", "g1g1"},  // the king stays
        {"4k3/8/8/8/8/8/8/2RK3R w HC - 0 1", QUEEN_SIDE, "d1c1", "d1c1"},  // king and rook change squares
        {"4rk1r/8/8/8/8/8/8/4RK1R w EHeh - 0 1", KING_SIDE, "f1h1", nullptr},  // f1g1 is the king's step
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1", KING_SIDE, "e1h1", "e1g1"},
    };
    pos.chess960 = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpQuietly(pos, c.fen);
        MoveList legal;
        legalMoves(pos, legal);
        Move castling = NO_MOVE;
        for (std::uint32_t i = 0; i < legal.count; ++i) {
            if (moveKind(legal.moves[i]) == (c.side == KING_SIDE ? KING_CASTLE : QUEEN_CASTLE)) castling = legal.moves[i];
        }
        ASSERT_NE(castling, NO_MOVE);
        const char* sign = c.side == KING_SIDE ? "O-O" : "O-O-O";
        EXPECT_EQ(moveToString(castling, pos, CastlingNotation::CASTLE_SIGNS), sign);
        EXPECT_EQ(moveToString(castling, pos, CastlingNotation::KING_TAKES_ROOK), c.kingTakesRook);
        EXPECT_EQ(moveToString(castling, pos, CastlingNotation::KING_STEP), moveToString(castling));
        for (CastlingNotation notation : {CastlingNotation::CASTLE_SIGNS, CastlingNotation::KING_TAKES_ROOK}) {
            EXPECT_EQ(parseMove(pos, sign, notation), castling);
            EXPECT_EQ(parseMove(pos, c.side == KING_SIDE ? "0-0" : "0-0-0", notation), castling);
            EXPECT_EQ(parseMove(pos, c.kingTakesRook, notation), castling);
            if (c.kingStep) {
                EXPECT_EQ(parseMove(pos, c.kingStep, notation), castling);
            }
        }
        // every other move reads as before, the ordinary king's step above all
        for (std::uint32_t i = 0; i < legal.count; ++i) {
            if (moveKind(legal.moves[i]) < QUEEN_CASTLE) {
                EXPECT_EQ(parseMove(pos, moveToString(legal.moves[i]), CastlingNotation::KING_TAKES_ROOK), legal.moves[i]);
            }
        }
    }
    // a castling that is not legal is read as no move in any form
    setUpQuietly(pos, "4k3/8/8/8/8/8/8/rRK5 w B - 0 1");
    for (const char* text : {"O-O-O", "c1b1", "O-O"}) EXPECT_EQ(parseMove(pos, text, CastlingNotation::CASTLE_SIGNS), 0u) << text;
}

// Orthodox notation reads no Chess960 text.
TEST_F(NotationTest, OrthodoxNotationReadsNoCastlingSigns) {
    setInitialPosition(pos);
    setUpQuietly(pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    for (const char* text : {"O-O", "O-O-O", "0-0", "e1h1", "e1a1"}) EXPECT_EQ(parseMove(pos, text), 0u) << text;
    EXPECT_EQ(parseMove(pos, "e1g1"), 0x100184u);
    EXPECT_EQ(moveToString(0x100184), "e1g1");
}

}  // namespace
