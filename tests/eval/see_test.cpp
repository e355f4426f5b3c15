/*
 * Checks the engine's static exchange in three ways: against values worked out by hand, against
 * the same captures made and taken back on the board, and for leaving the position untouched. The
 * hand cases fix the rule and the choice of the cheapest attacker, which playedExchange then
 * relies on to replay whole sequences. The tests share the fixture's position, so each sets its
 * own FEN before asking anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/makemove.h"
#include "board/position.h"
#include "eval/benchpositions.h"
#include "eval/eval_fixture.h"
#include "eval/see.h"
#include "movegen/generate.h"

class StaticExchange : public EngineTables {
protected:
    // Takes a name such as "d5"; exactly a file letter and a rank digit are read.
    static Square at(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }
};

TEST_F(StaticExchange, ExchangeValues) {
    // Values are in pawns, for the side to move. With rooks on d1 and d2 against one on d8 the
    // pawn on d5 is won for 1, since the retaking rook is itself retaken; with a single rook the
    // recapture stands and the answer is 0.
    const struct {
        const char* fen;
        const char* square;
        int value;
    } cases[] = {
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d5", 1},
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d5", 0},
        {"4k3/8/4p3/3q4/2P5/8/8/4K3 w - - 0 1", "d5", 0},
        {"4k3/8/8/3q4/2P5/8/8/4K3 w - - 0 1", "d5", 9},
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d5", 1},
        {"3rk3/8/8/3p4/8/8/3R4/4K3 w - - 0 1", "d5", 0},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "d2", 1},
        {"4k3/8/8/8/1b6/8/3p4/4K3 w - - 0 1", "d2", 0},
        {"r3k3/1P6/1n6/8/8/8/8/4K3 w - - 0 1", "a8", 0},
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "a8", 5},
        {"4k3/8/4p3/3N4/4P3/8/8/4K3 b - - 0 1", "d5", 0},
        {"4k3/8/4p3/3N4/8/8/8/4K3 b - - 0 1", "d5", 3},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(staticExchange(pos, at(c.square)), c.value) << c.fen << " " << c.square;
    }
}

TEST_F(StaticExchange, LeastValuableAttackerInOrderOfKinds) {
    // From board to board the cheapest white piece able to take on d5 rises from pawn to knight,
    // bishop, rook and queen, so a search in the wrong order fails at one of them.
    setFen("4k3/8/2n1p3/3p4/2P1N3/1B6/8/3QK2R w - - 0 1");
    EXPECT_EQ(leastValuableAttacker(pos, at("d5")), makeMoveValue(at("c4"), at("d5"), WP, CAPTURE));
    setFen("4k3/8/2n1p3/3p4/8/1BN5/8/3QK2R w - - 0 1");
    EXPECT_EQ(leastValuableAttacker(pos, at("d5")), makeMoveValue(at("c3"), at("d5"), WN, CAPTURE));
    setFen("4k3/8/2n1p3/3p4/8/1B6/8/3QK2R w - - 0 1");
    EXPECT_EQ(leastValuableAttacker(pos, at("d5")), makeMoveValue(at("b3"), at("d5"), WB, CAPTURE));
    setFen("4k3/8/2n1p3/3p4/8/8/3R4/Q3K3 w - - 0 1");
    EXPECT_EQ(leastValuableAttacker(pos, at("d5")), makeMoveValue(at("d2"), at("d5"), WR, CAPTURE));
    setFen("4k3/8/2n1p3/3p4/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(leastValuableAttacker(pos, at("d5")), makeMoveValue(at("d1"), at("d5"), WQ, CAPTURE));
    // of two pawns the one on the lower square; onto the last rank the capture promotes to a queen
    setFen("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(leastValuableAttacker(pos, at("a8")), makeMoveValue(at("b7"), at("a8"), WP, CAPTURE_PROMOTION, QUEEN));
    setFen("4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(leastValuableAttacker(pos, at("d5")), makeMoveValue(at("c4"), at("d5"), WP, CAPTURE));
    setFen("4k3/8/8/8/8/8/8/2q1K3 w - - 0 1");
    // White has only the king on e1, which cannot reach a8.
    EXPECT_EQ(leastValuableAttacker(pos, at("a8")), NO_MOVE);
}

// The exchange played out on the board, each capture made and taken back.
int playedExchange(Position& pos, Square s) {
    const Move m = leastValuableAttacker(pos, s);
    if (m == NO_MOVE) return 0;
    // Read before the move is made, because afterwards the capturer stands on s.
    const int captured = pos.mb[s];
    makeMove(pos, m);
    const int reply = playedExchange(pos, s);
    // Taken back before returning, so every depth leaves the position as it found it.
    unmakeMove(pos);
    // The same rule as in the exchange under test: a reply that gains anything reduces the result
    // to 0.
    return reply > 0 ? 0 : SeeValue[captured] - reply;
}

// On the target of every capture, before it and after it (as the ordering of quiescence asks,
// also without making it):
// lines that open behind a capturer, a king kept out of or let into the exchange, promotions.
TEST_F(StaticExchange, SameAsPlayingTheCapturesOnTheBoard) {
    std::vector<const char*> fens(std::begin(benchPositions), std::end(benchPositions));
    for (const char* fen : {"4k3/8/8/3pKr2/8/8/8/8 w - - 0 1", "3qk3/8/8/3p4/4K3/8/8/8 w - - 0 1",
                            "1r2k3/P7/8/8/8/8/8/1R2K3 w - - 0 1", "3rk3/3q4/3b4/3p4/4P3/2NB4/3R4/3QK3 w - - 0 1",
                            // lines behind pawns, along ranks and diagonals, opening one after another
                            "4k3/6b1/2q5/3p4/4P3/5B2/6Q1/4K3 w - - 0 1", "3k4/8/8/r1qp1RRQ/8/8/8/4K3 b - - 0 1",
                            "q3k3/1b6/2n5/3P4/4Q3/1N3B2/6K1/3R4 b - - 0 1"})
        fens.push_back(fen);
    int compared = 0;
    for (const char* fen : fens) {
        setFen(fen);
        MoveList captures;
        generateCaptures(pos, captures);
        for (std::uint32_t i = 0; i < captures.count; ++i) {
            const Move m = captures.moves[i];
            const Square to = moveTo(m);
            // In an en passant capture the target square is empty, so there is no piece on it to
            // exchange beforehand; the position after the capture is still compared.
            if (moveKind(m) != EN_PASSANT) {
                EXPECT_EQ(staticExchange(pos, to), playedExchange(pos, to)) << fen << " " << squareName(to);
                ++compared;
            }
            makeMove(pos, m);
            // The other side is now to move, so this is the value of its recapture on the same
            // square.
            const int after = playedExchange(pos, to);
            EXPECT_EQ(staticExchange(pos, to), after) << fen << " after " << squareName(to);
            unmakeMove(pos);
            if (moveKind(m) != EN_PASSANT) {
                // Asked once the move is taken back: from the position before the capture it must
                // give the value found after it.
                EXPECT_EQ(exchangeAfterCapture(pos, m), after) << fen << " " << squareName(to);
            }
        }
    }
    // Keeps the test from passing merely because few captures were generated.
    EXPECT_GT(compared, 300);  // the positions do hold exchanges
}

TEST_F(StaticExchange, PositionKeyAndHistoryAreLeftAsTheyWere) {
    // Both sides have several pieces bearing on d5, so a sequence of captures is there to be
    // undone.
    setFen("3rk3/3r4/2n5/3p4/4P3/2N5/3R4/3RK3 w - - 0 1");
    const Layers layers = pos.board_desc;
    const Mailbox mailbox = pos.mb;
    const std::uint64_t key = pos.hash;
    const int material = pos.material_balance, side = pos.moving_side, halfmoves = pos.num_halfmoves;
    const std::uint8_t castling = pos.castle_flags;
    // A push without its pop would leave the current fields right and only a stack longer, hence
    // the sizes.
    const std::size_t sizes[] = {pos.board_desc_stack.size(), pos.mb_stack.size(), pos.castle_flags_stack.size(),
                                 pos.halfmove_stack.size(), pos.hash_stack.size(), pos.material_stack.size(), pos.ep_stack.size()};
    // The entries are kept too, since equal sizes would not reveal an overwritten key.
    const std::vector<std::uint64_t> keys = pos.hash_stack.items;
    staticExchange(pos, at("d5"));
    EXPECT_EQ(pos.board_desc, layers);
    EXPECT_EQ(pos.mb, mailbox);
    EXPECT_EQ(pos.hash, key);
    EXPECT_EQ(pos.material_balance, material);
    EXPECT_EQ(pos.moving_side, side);
    EXPECT_EQ(pos.num_halfmoves, halfmoves);
    EXPECT_EQ(pos.castle_flags, castling);
    const std::size_t after[] = {pos.board_desc_stack.size(), pos.mb_stack.size(), pos.castle_flags_stack.size(),
                                 pos.halfmove_stack.size(), pos.hash_stack.size(), pos.material_stack.size(), pos.ep_stack.size()};
    EXPECT_TRUE(std::equal(std::begin(sizes), std::end(sizes), std::begin(after)));
    EXPECT_EQ(pos.hash_stack.items, keys);
}

TEST_F(StaticExchange, TheSeeCommandAnswersZeroForSquaresWithoutAnEnemyPiece) {
    setFen("4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
    const Layers layers = pos.board_desc;
    // Numbers off the board at both ends, an empty square and the mover's own queen must be
    // answered with 0 and not looked up as targets.
    for (int square : {-1, 64, 1000, -2147483647, at("d4"), at("d1")}) EXPECT_EQ(seeCommandValue(pos, square), 0) << square;
    EXPECT_EQ(seeCommandValue(pos, at("d5")), 1);
    // Compared after the valid d5 query as well, so that neither refusals nor a real exchange may
    // alter the board.
    EXPECT_EQ(pos.board_desc, layers);
    // a king left in check may be taken; the exchange still ends and restores the board
    setFen("4k3/8/8/8/8/8/8/4QK2 w - - 0 1");
    EXPECT_EQ(seeCommandValue(pos, at("e8")), 0);
    // The king must be back on e8, and nowhere else, after the exchange that could take it.
    EXPECT_EQ(pos.board_desc[BK], squareBit(at("e8")));
}
