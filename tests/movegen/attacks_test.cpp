/*
 * Checks the attack machinery behind move generation: the rotated bit layouts, the shifts and
 * masks that cut a line out of them, the leaper and slider tables, and the check queries built on
 * top. Slider and attack results are compared with a plain square-by-square walk over random
 * boards, while fixed positions pin down single cases by hand. The tables are filled once by
 * initTables before the tests run, and each test sets the board it needs before it queries it.
 * Occupancy is held in four layers, one plain and three rotated, which must describe the same
 * squares for the lookups to be right.
 */
#include "movegen/attacks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "movegen/board_setup.h"
#include "support/engine_records.h"

namespace {

// Only the occupancy layers, for the slider lookups.
void setOccupancy(Position& pos, Bitboard occupied) {
    // Clears the piece layers as well, so a caller that wants pieces has to add them after this
    // call.
    pos.board_desc = {};
    pos.board_desc[All_idx] = occupied;
    // Each pass drops the lowest set bit, so an empty board skips the loop and leaves all the
    // rotated layers zero.
    for (Bitboard b = occupied; b; b &= b - 1) {
        const Square s = __builtin_ctzll(b);
        pos.board_desc[All90R_idx] |= bit90R[s];
        pos.board_desc[All45R_idx] |= bit45R[s];
        pos.board_desc[All45L_idx] |= bit45L[s];
    }
}

// Slider reach walked square by square, the reference for the table lookups.
Bitboard rayWalk(Square s, Bitboard occupied, const std::vector<std::pair<int, int>>& directions) {
    Bitboard reached = 0;
    for (auto [df, dr] : directions) {
        for (int f = fileOf(s) + df, r = rankOf(s) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
            // The square is added before the blocker test, so the first occupied square counts as
            // reached whatever its colour.
            reached |= squareBit(makeSquare(f, r));
            if (occupied & squareBit(makeSquare(f, r))) break;
        }
    }
    return reached;
}
// Each pair is a file step followed by a rank step.
const std::vector<std::pair<int, int>> rookDirections = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const std::vector<std::pair<int, int>> bishopDirections = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};

class AttacksTest : public EngineRecords {
protected:
    static void SetUpTestSuite() { initTables(); }
};

TEST_F(AttacksTest, IndexMapsInvertTheLayouts) {
    for (Square s = 0; s < 64; ++s) {
        // The layout tables go from rotated index back to square and the rot tables go the other
        // way, so composing them must give the square itself.
        EXPECT_EQ(layout90R[rot90[s]], std::uint32_t(s));
        EXPECT_EQ(layout45R[rot45R[s]], std::uint32_t(s));
        EXPECT_EQ(layout45L[rot45L[s]], std::uint32_t(s));
        EXPECT_EQ(bit[s], squareBit(s));
        EXPECT_EQ(bit90R[s], squareBit(Square(rot90[s])));
        EXPECT_EQ(bit45R[s], squareBit(Square(rot45R[s])));
        EXPECT_EQ(bit45L[s], squareBit(Square(rot45L[s])));
    }
    // Anchors the orientation, since the round trips above would also hold for a consistently
    // wrong rotation.
    EXPECT_EQ(rot90[sq("a1")], 56u);
    EXPECT_EQ(rot45L[sq("a8")], 28u);
    EXPECT_EQ(rot45R[sq("a8")], 63u);
    // Ranks 1, 2, 7 and 8 are full. The quarter turn makes each file a byte, so every byte has
    // bits 0, 1, 6 and 7 set, which is 0xC3.
    setOccupancy(pos, 0xFFFF00000000FFFFULL);
    EXPECT_EQ(pos.board_desc[All90R_idx], 0xC3C3C3C3C3C3C3C3ULL);
}

TEST_F(AttacksTest, DiagonalShiftsAndMasks) {
    // Rotated diagonals lie end to end, so each start is the sum of the lengths before it, for
    // example 1 + 2 + 3 = 6.
    const int starts[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};
    const int lengths[15] = {1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};
    for (int d = 0; d < 15; ++d)
        for (int p = starts[d]; p < starts[d] + lengths[d]; ++p) {
            // The extra 1 skips the first square of the line. An end square is reached whether or
            // not it is occupied, so only the inner squares matter to the lookup.
            EXPECT_EQ(diagShift[p], std::uint64_t(starts[d] + 1)) << p;
            // A diagonal of length 5 has 3 inner squares and mask 7. Lengths 1 and 2 have none,
            // and the condition also keeps length 1 from shifting by a negative count.
            EXPECT_EQ(diagMask[p], lengths[d] >= 2 ? (1u << (lengths[d] - 2)) - 1 : 0u) << p;
        }
    for (int i = 0; i < 64; ++i) EXPECT_EQ(rankShift[i], std::uint64_t(8 * (i / 8) + 1));
}

// The suite set-up has already run initTables, so this is a second run over filled tables, and it
// must not change the result. The 8-square diagonal at 28 keeps 6 inner bits, 63, and the 3-square
// one at 3 keeps a single bit.
TEST_F(AttacksTest, InitTablesTwiceKeepsTheMasks) {
    initTables();
    EXPECT_EQ(diagMask[28], 63);
    EXPECT_EQ(diagMask[3], 1);
}

TEST_F(AttacksTest, LeaperTables) {
    EXPECT_EQ(kingAttacks[sq("a1")], squares({"b1", "a2", "b2"}));
    EXPECT_EQ(kingAttacks[sq("e4")], squares({"d3", "e3", "f3", "d4", "f4", "d5", "e5", "f5"}));
    EXPECT_EQ(knightAttacks[sq("h8")], squares({"f7", "g6"}));
    EXPECT_EQ(knightAttacks[sq("b1")], squares({"a3", "c3", "d2"}));
    EXPECT_EQ(knightAttacks[sq("d4")], squares({"c2", "e2", "b3", "f3", "b5", "f5", "c6", "e6"}));
    EXPECT_EQ(pawnAttacks[WHITE][sq("a2")], squares({"b3"}));
    EXPECT_EQ(pawnAttacks[WHITE][sq("e4")], squares({"d5", "f5"}));
    EXPECT_EQ(pawnAttacks[BLACK][sq("h7")], squares({"g6"}));
    // A pawn on its last rank has no target, so the entry is empty and does not wrap round the
    // board.
    EXPECT_EQ(pawnAttacks[WHITE][sq("c8")], 0u);
    EXPECT_EQ(pawnAttacks[BLACK][sq("c1")], 0u);
    EXPECT_EQ(pawnPush[WHITE][sq("e2")], squares({"e3"}));
    EXPECT_EQ(pawnPush[BLACK][sq("e7")], squares({"e6"}));
    EXPECT_EQ(pawnPush[BLACK][sq("d1")], 0u);
    // The double push table is filled wherever the target is on the board, not just from the
    // starting rank, so the table alone does not make such a move legal.
    EXPECT_EQ(pawnDoublePush[WHITE][sq("b3")], squares({"b5"}));
    EXPECT_EQ(pawnDoublePush[BLACK][sq("g3")], squares({"g1"}));
    int kingTotal = 0, knightTotal = 0;
    for (Square s = 0; s < 64; ++s) {
        // The rank condition also keeps the shift inside the 64 bits.
        EXPECT_EQ(pawnPush[WHITE][s], rankOf(s) < 7 ? squareBit(s + 8) : 0) << s;
        EXPECT_EQ(pawnDoublePush[WHITE][s], rankOf(s) < 6 ? squareBit(s + 16) : 0) << s;
        EXPECT_EQ(pawnDoublePush[BLACK][s], rankOf(s) > 1 ? squareBit(s - 16) : 0) << s;
        kingTotal += popCount(kingAttacks[s]);
        knightTotal += popCount(knightAttacks[s]);
    }
    // Kings: 4 corners with 3 moves, 24 edge squares with 5 and 36 inner squares with 8 give 12 +
    // 120 + 288 = 420.
    EXPECT_EQ(kingTotal, 420);
    EXPECT_EQ(knightTotal, 336);
}

TEST_F(AttacksTest, SliderLookupsOnTheEmptyBoard) {
    setOccupancy(pos, 0);
    EXPECT_EQ(rookAttacks(pos.board_desc, sq("a1")), (0x0101010101010101ULL | 0xFFULL) & ~squareBit(0));
    // From d4 the four diagonals hold 4, 3, 3 and 3 squares. The queen adds the rook's 14 to reach
    // 27.
    EXPECT_EQ(popCount(bishopAttacks(pos.board_desc, sq("d4"))), 13);
    EXPECT_EQ(popCount(queenAttacks(pos.board_desc, sq("d4"))), 27);
    EXPECT_EQ(bishopAttacks(pos.board_desc, sq("a8")), squares({"b7", "c6", "d5", "e4", "f3", "g2", "h1"}));
    EXPECT_EQ(bishopAttacks(pos.board_desc, sq("h8")), squares({"g7", "f6", "e5", "d4", "c3", "b2", "a1"}));
}

TEST_F(AttacksTest, SliderLookupsInTheInitialPosition) {
    setInitialPosition(pos);
    // The lookups include squares held by the slider's own side, so move generation has to mask
    // those out itself.
    EXPECT_EQ(rookAttacks(pos.board_desc, sq("a1")), squares({"a2", "b1"}));
    EXPECT_EQ(bishopAttacks(pos.board_desc, sq("c1")), squares({"b2", "d2"}));
    EXPECT_EQ(queenAttacks(pos.board_desc, sq("d1")), squares({"c1", "e1", "c2", "d2", "e2"}));
}

// Every square against many occupancies: the table lookups equal the square-by-square walk.
TEST_F(AttacksTest, SliderLookupsMatchTheRayWalk) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937_64 random(2024);
    for (int round = 0; round < 400; ++round) {
        // Combining two draws with AND leaves about a quarter of the squares occupied. Every
        // fourth round is denser, and round 0 is the full board, where each ray stops after one
        // step.
        Bitboard occupied = random() & random();
        if (round % 4 == 0) occupied |= random();
        if (round == 0) occupied = ~Bitboard{0};
        setOccupancy(pos, occupied);
        for (Square s = 0; s < 64; ++s) {
            ASSERT_EQ(rookAttacks(pos.board_desc, s), rayWalk(s, occupied, rookDirections)) << "square " << s << " occ " << occupied;
            ASSERT_EQ(bishopAttacks(pos.board_desc, s), rayWalk(s, occupied, bishopDirections))
                << "square " << s << " occ " << occupied;
        }
    }
}

// Random boards of every piece kind, each square against both colours: the attack test equals
// the union of the attackers' own reaches, walked square by square.
TEST_F(AttacksTest, AttackTestMatchesTheAttackersReaches) {
    std::mt19937_64 random(77);
    for (int round = 0; round < 300; ++round) {
        const Bitboard occupied = round % 3 == 0 ? random() : random() & random();
        setOccupancy(pos, occupied);
        // Puts each occupied square in exactly one of the twelve piece layers, so pieces and
        // occupancy agree. A side may get several kings or none, which is fine because only
        // attacks are compared.
        for (Bitboard b = occupied; b; b &= b - 1) pos.board_desc[random() % 12] |= Bitboard{1} << __builtin_ctzll(b);
        for (int colour : {WHITE, BLACK}) {
            const int base = colour == WHITE ? WK : BK;
            Bitboard reached = 0;
            // Relies on a colour's six layers being contiguous from its king, in the same order as
            // the kinds.
            for (int kind = KING; kind <= PAWN; ++kind) {
                for (Bitboard b = pos.board_desc[base + kind]; b; b &= b - 1) {
                    const Square from = __builtin_ctzll(b);
                    switch (kind) {
                        case KING: reached |= kingAttacks[from]; break;
                        case KNIGHT: reached |= knightAttacks[from]; break;
                        case PAWN: reached |= pawnAttacks[colour][from]; break;
                        case ROOK: reached |= rayWalk(from, occupied, rookDirections); break;
                        case BISHOP: reached |= rayWalk(from, occupied, bishopDirections); break;
                        // The queen is the one kind left, and it reaches the union of both walks.
                        default:
                            reached |= rayWalk(from, occupied, rookDirections) | rayWalk(from, occupied, bishopDirections);
                    }
                }
            }
            for (Square s = 0; s < 64; ++s)
                ASSERT_EQ(attackedBy(pos.board_desc, s, colour, colour ^ 1), ((reached >> s) & 1) != 0)
                    << "square " << s << " colour " << colour << " round " << round;
        }
    }
}

TEST_F(AttacksTest, BitScan) {
    // An empty set gives 0, the same answer as a1, so callers must test for empty first.
    EXPECT_EQ(bitScan(0), 0);
    EXPECT_EQ(bitScan(squareBit(37) | squareBit(50)), 37);
    EXPECT_EQ(bitScan(squareBit(63)), 63);
}

TEST_F(AttacksTest, InitialPositionAttackedRanks) {
    setInitialPosition(pos);
    // isAttacked asks about attacks by the opponent of moving_side, so setting this field picks
    // the attacker.
    pos.moving_side = WHITE;  // black attacks
    for (int file = 0; file < 8; ++file) EXPECT_FALSE(isAttacked(pos, makeSquare(file, 2))) << file;
    pos.moving_side = BLACK;  // white attacks rank 3, and black's view of rank 6 mirrors it
    for (int file = 0; file < 8; ++file) EXPECT_TRUE(isAttacked(pos, makeSquare(file, 2))) << file;
    pos.moving_side = WHITE;
    for (int file = 0; file < 8; ++file) EXPECT_TRUE(isAttacked(pos, makeSquare(file, 5))) << file;
    EXPECT_FALSE(inCheck(pos));
    EXPECT_FALSE(moverInCheck(pos));
}

// Each attacker kind in turn, seen by isAttacked, inCheck and moverInCheck.
TEST_F(AttacksTest, EachAttackerKindGivesCheck) {
    struct Case {
        std::vector<std::pair<int, const char*>> pieces;
        bool whiteKingAttacked;
    };
    // Blockers of either colour stop a slider, a black pawn attacks diagonally downwards and not
    // straight ahead, an adjacent king counts as an attacker, and White's own pieces never do.
    const std::vector<Case> cases = {
        {{{WK, "e1"}, {BK, "a8"}, {BR, "e8"}}, true},
        {{{WK, "e1"}, {BK, "a8"}, {BR, "e8"}, {WP, "e2"}}, false},
        {{{WK, "e1"}, {BK, "a8"}, {BR, "e8"}, {BP, "e5"}}, false},
        {{{WK, "e1"}, {BK, "a8"}, {BQ, "h4"}}, true},
        {{{WK, "e1"}, {BK, "a8"}, {BQ, "h4"}, {WN, "f2"}}, false},
        {{{WK, "e1"}, {BK, "a8"}, {BB, "b4"}}, true},
        {{{WK, "e1"}, {BK, "a8"}, {BR, "b4"}}, false},
        {{{WK, "e1"}, {BK, "a8"}, {BN, "d3"}}, true},
        {{{WK, "e1"}, {BK, "a8"}, {BN, "e3"}}, false},
        {{{WK, "e1"}, {BK, "a8"}, {BP, "d2"}}, true},
        {{{WK, "e1"}, {BK, "a8"}, {BP, "e2"}}, false},
        {{{WK, "e1"}, {BK, "f2"}}, true},
        {{{WK, "e1"}, {BK, "a8"}, {WP, "d2"}}, false},
        {{{WK, "e1"}, {BK, "a8"}, {WR, "e8"}}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The same position is reused for every case, so this call has to replace the previous
        // set-up entirely.
        placePieces(pos, cases[i].pieces, WHITE);
        EXPECT_EQ(inCheck(pos), cases[i].whiteKingAttacked) << "case " << i;
        EXPECT_EQ(isAttacked(pos, sq("e1")), cases[i].whiteKingAttacked) << "case " << i;
        // With the side flipped and no piece moved, White becomes the side that has just moved, so
        // moverInCheck looks at the same king that inCheck did above.
        pos.moving_side = BLACK;
        EXPECT_EQ(moverInCheck(pos), cases[i].whiteKingAttacked) << "case " << i;
    }
}

TEST_F(AttacksTest, BlackKingAttackedByWhitePawn) {
    // The pawn on d4 attacks e5, while the one on e4 in the second set-up merely stands in front
    // of the king.
    placePieces(pos, {{WK, "a1"}, {BK, "e5"}, {WP, "d4"}}, BLACK);
    EXPECT_TRUE(inCheck(pos));
    pos.moving_side = WHITE;
    EXPECT_TRUE(moverInCheck(pos));
    placePieces(pos, {{WK, "a1"}, {BK, "e5"}, {WP, "e4"}}, BLACK);
    EXPECT_FALSE(inCheck(pos));
}

// A set-up without a king must not read the empty layer as a king on a1.
TEST_F(AttacksTest, MissingKingIsNeverInCheck) {
    // The rook on a8 has an open file down to a1, so a missing king taken for one on a1 would show
    // up as a check.
    placePieces(pos, {{BK, "h8"}, {BR, "a8"}}, WHITE);
    EXPECT_FALSE(inCheck(pos));
    pos.moving_side = BLACK;
    EXPECT_FALSE(moverInCheck(pos));
}

}  // namespace
