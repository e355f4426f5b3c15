/*
 * Checks the static evaluation against fixed scores and against symmetries it has to keep. Each
 * test loads a FEN into the fixture's shared pos with setFen, then reads the whole score through
 * staticEval or a single part of it, such as the phase, the mobility of one piece or the attack
 * map. The handEvaluated table feeds three tests: exact scores, side to move flipped, and board
 * mirrored. Positions within a test share the pawn table in ctx.pawns, so a score must not depend
 * on what was evaluated before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/position.h"
#include "eval/benchpositions.h"
#include "eval/eval.h"
#include "eval/pawns.h"
#include "eval/eval_fixture.h"
#include "movegen/attacks.h"

// The score is from the view of the side to move in the FEN, so the start position appears as 1
// with White to move and -1 with Black.
struct ScoredPosition {
    const char* fen;
    int score;
};

// Neighbouring rows often differ by one piece to isolate one term: taking the e7 pawn away lifts
// 118 to 160, and adding a black bishop on h4 instead drops it to -258. A new row is also run with
// the side to move flipped and with the board mirrored, so it has to hold there too.
const ScoredPosition handEvaluated[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", -1},
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 521},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 524},
    {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1", 135},
    {"8/1b2bk2/3P4/7p/Q7/8/2K5/8 b - - 0 1", -319},
    {"7k/8/8/8/8/8/R7/R6K w - - 0 1", 1034},
    {"7k/8/8/8/8/8/1R6/R6K w - - 0 1", 1048},
    {"qq5k/4p3/3pNp2/8/8/8/8/QQ4K1 w - - 0 1", 118},
    {"qq5k/8/3pNp2/8/8/8/8/QQ4K1 w - - 0 1", 160},
    {"qq5k/4p3/3pNp2/8/8/7b/8/QQ4K1 w - - 0 1", -258},
    {"qq5k/4p1n1/3pNp2/8/8/8/8/QQ4K1 w - - 0 1", -264},
    {"6k1/B1p5/1p6/8/8/8/8/6K1 w - - 0 1", -13},
    {"6k1/B1p5/1p6/8/8/8/8/6K1 b - - 0 1", 13},
    {"1k4rr/8/8/8/8/8/5PPP/R2Q2K1 w - - 0 1", 757},
    {"3qk3/8/8/8/8/8/8/R3K3 w - - 0 1", -455},
};

class Evaluation : public EngineTables {};

TEST_F(Evaluation, HandEvaluatedPositions) {
    for (const auto& [fen, score] : handEvaluated) {
        // The ASSERT inside setFen returns from setFen alone. A rejected FEN is reported, but the
        // loop still goes on to evaluate.
        setFen(fen);
        EXPECT_EQ(staticEval(), score) << fen;
    }
}

TEST_F(Evaluation, PhaseCountsQueensRooksBishopsAndKnights) {
    // The rows sit on both sides of each boundary, counting pieces of both colours other than
    // kings and pawns: 12 give phase 0 and 11 give phase 1, then 5 give phase 1 and 4 give phase
    // 2.
    const struct {
        const char* fen;
        int phase;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB2 w kq - 0 1", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK3 w kq - 0 1", 1},
        {"4k3/8/8/8/8/8/8/RNBQK3 w - - 0 1", 2},
        {"4k3/8/8/8/8/8/8/RNBQKB2 w - - 0 1", 1},
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 2},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(gamePhase(pos), c.phase) << c.fen;
    }
}

// Each side's own king, own pawns, and the squares its minor piece, rook or queen could move to.
TEST_F(Evaluation, MobilityLeavesOutOwnSquaresAndSquaresTheOpponentAttacks) {
    // Worked rows: the c4 bishop reaches b5, a6, d3, e2 and f1, but the d7 bishop attacks b5,
    // leaving 4. The d5 knight loses b6 to the pawns and e7 to the king, leaving 6 of 8; the
    // capture on f6 counts because nothing defends that knight.
    const struct {
        const char* fen;
        const char* square;
        int mobility;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "b1", 2},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a1", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g8", 2},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1", "c4", 4},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1", "d5", 6},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1", "f6", 5},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1", "d7", 5},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1", "a8", 3},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1", "e1", 5},
        {"qq5k/4p3/3pNp2/8/8/8/8/QQ4K1 w - - 0 1", "b1", 8},
        {"7k/8/8/8/8/8/1R6/R6K w - - 0 1", "b2", 14},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        // File and rank both start at 0, so "c4" becomes file 2, rank 3.
        const Square s = makeSquare(c.square[0] - 'a', c.square[1] - '1');
        EXPECT_EQ(pieceMobility(pos, s, attackMap(pos, WHITE), attackMap(pos, BLACK)), c.mobility) << c.fen << " " << c.square;
    }
}

TEST_F(Evaluation, MobilityOfAPawnIsAnAssertion) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Square 12 is e2, a white pawn. The death test matches the message text, number included, so
    // any change to that text fails here.
    EXPECT_DEATH(pieceMobility(pos, 12, attackMap(pos, WHITE), attackMap(pos, BLACK)), "eval:1553: Assertion `false' failed");
}

TEST_F(Evaluation, AttackMapHoldsEveryAttackedSquareOwnPiecesIncluded) {
    setFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // The low byte is 7E because no white piece defends the corner rooks on a1 and h1; every other
    // square of the first three ranks is attacked or defended.
    EXPECT_EQ(attackMap(pos, WHITE), 0x0000000000FFFF7EULL);
    EXPECT_EQ(attackMap(pos, BLACK), 0x7EFFFF0000000000ULL);
    // pawns capture forward only, and not around the board's edge
    setFen("4k3/8/8/8/8/8/P6P/4K3 w - - 0 1");
    // The a2 pawn hits b3 (17) and the h2 pawn g3 (22). Without the edge check, the shifts would
    // also reach 15 (h2) and 24 (a4).
    EXPECT_EQ(attackMap(pos, WHITE), squareBit(17) | squareBit(22) | kingAttacks[4]);
    setFen("4k3/p6p/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(attackMap(pos, BLACK), squareBit(41) | squareBit(46) | kingAttacks[60]);
}

TEST_F(Evaluation, TrappedPiecePatterns) {
    // White is to move in every row: a trapped white piece is negative, a trapped black one
    // positive. Bishops on a7 and b8 behind the same pawns are charged once, -120, while b8 and g8
    // with separate pawns add up to -240. Rows worth 0 lack one part of a pattern, such as the c7
    // pawn, or have the king on e1 with the rook still on h1.
    const struct {
        const char* fen;
        int value;
    } cases[] = {
        {"6k1/B1p5/1p6/8/8/8/8/6K1 w - - 0 1", -120},
        {"1B4k1/2p5/1p6/8/8/8/8/6K1 w - - 0 1", -120},
        {"1B4k1/B1p5/1p6/8/8/8/8/6K1 w - - 0 1", -120},
        {"6k1/B7/1p6/8/8/8/8/6K1 w - - 0 1", 0},
        {"1B4B1/2p2p2/1p4p1/8/8/8/8/K6k w - - 0 1", -240},
        {"6k1/8/5p1B/6p1/8/8/8/K7 w - - 0 1", -75},
        {"6k1/8/8/8/8/1P6/b1P5/6K1 w - - 0 1", 120},
        {"k6N/5p2/8/8/8/8/8/K7 w - - 0 1", -150},
        {"N6k/2p5/8/8/8/8/8/7K w - - 0 1", -150},
        {"7k/Np6/2p5/8/8/8/8/7K w - - 0 1", -120},
        {"7k/N7/2p5/8/8/8/8/7K w - - 0 1", 0},
        {"k7/8/8/8/8/5P2/6Pn/K7 w - - 0 1", 120},
        {"k7/8/8/8/8/6PP/5P1R/4K3 w - - 0 1", -150},
        {"k7/8/8/8/8/8/5PPP/4K1R1 w - - 0 1", -150},
        {"k7/8/8/8/8/8/5PPP/4K2R w - - 0 1", 0},
        {"k7/8/8/8/8/8/5PPP/5K1R w - - 0 1", -150},
        {"k7/8/8/8/5P2/6P1/7P/6KR w - - 0 1", -150},
        {"k7/8/8/8/8/8/5PPP/5RK1 w - - 0 1", 0},
        {"k7/8/8/8/8/8/PPP5/RK6 w - - 0 1", -150},
        {"k7/8/8/8/8/P7/1PP5/1RK5 w - - 0 1", -150},
        {"4k2r/5ppp/8/8/8/8/8/K7 w - - 0 1", 0},
        {"4k3/5ppr/7p/8/8/8/8/K7 w - - 0 1", 150},
        {"6kr/5ppp/8/8/8/8/8/K7 w - - 0 1", 150},
        {"2rk4/ppp5/8/8/8/8/8/K7 w - - 0 1", 150},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(trapPatterns(pos), c.value) << c.fen;
    }
}

TEST_F(Evaluation, MinorPiecesAloneWithoutPawnsAreADraw) {
    for (const char* fen : {"8/8/4k3/8/8/3BK3/8/8 w - - 0 1", "8/8/4k3/8/8/3BK3/8/8 b - - 0 1",
                            "4k3/8/8/2b5/8/8/8/3NK3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
        setFen(fen);
        EXPECT_EQ(staticEval(), 0) << fen;
    }
    // The draw rule must stop here: two knights on one side, a rook, or a single pawn beside the
    // minor piece each give a nonzero score.
    for (const char* fen : {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", "4k3/8/8/8/8/8/8/4K2R w - - 0 1",
                            "4k3/7p/8/8/8/8/8/3BK3 w - - 0 1"}) {
        setFen(fen);
        EXPECT_NE(staticEval(), 0) << fen;
    }
}

TEST_F(Evaluation, CastlingRightsGivenUpAreChargedByPhase) {
    // Only the difference in rights between the sides shows. In phase 0 each right is worth 45, in
    // phase 1 it is 35, and in phase 2 nothing: the last row scores 521 with or without K. With no
    // rights on either side the 135 returns, as the charges cancel.
    const struct {
        const char* fen;
        int score;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qkq - 0 1", 1 - 45},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq - 0 1", 1 - 90},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQk - 0 1", 1 + 45},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", 1 + 90},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w K - 0 1", 135 + 35},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w q - 0 1", 135 - 35},
        {"r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w - - 0 1", 135},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 521},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(staticEval(), c.score) << c.fen;
    }
}

TEST_F(Evaluation, ASideThatHasCastledIsChargedByItsRemainingRights) {
    setFen("r3k2r/pppppppp/2nbbn2/8/8/2NBBN2/PPPPPPPP/R3K2R w KQkq - 0 1");
    // Six pieces a side make 12, the fewest that still give phase 0, so removing one from this FEN
    // would change the charge under test.
    ASSERT_EQ(gamePhase(pos), 0);
    makeMove(pos, makeMoveValue(4, 6, WK, KING_CASTLE));
    EXPECT_EQ(pos.castle_flags, B_K_CAS_BIT | B_Q_CAS_BIT);
    const int afterCastling = staticEval();
    unmakeMove(pos);
    setFen("r3k2r/pppppppp/2nbbn2/8/8/2NBBN2/PPPPPPPP/R4RK1 b kq - 1 1");
    // The FEN carries no record of a castling move, so equal scores show that only the remaining
    // rights count, not how the king reached g1.
    EXPECT_EQ(afterCastling, staticEval());
    setFen("r3k2r/pppppppp/2nbbn2/8/8/2NBBN2/PPPPPPPP/R4RK1 w kq - 1 1");
    EXPECT_EQ(-afterCastling, staticEval());
}

// The charge counts rights, wherever king and rooks started: on a Chess960 start a right given
// up costs what it costs in orthodox chess, and castling with the king on b1 (which stays a
// neighbour of its rook) leaves the side charged by its remaining rights like any other.
TEST_F(Evaluation, Chess960CastlingRightsAreChargedAsOrthodoxOnes) {
    pos.chess960 = true;
    // Rights are named by rook file here: the rooks start on b and d, so DBdb is all four rights.
    const std::string start = "nrkrbbqn/pppppppp/8/8/8/8/PPPPPPPP/NRKRBBQN w ";
    setFen(start + "DBdb - 0 1");
    const int allRights = staticEval();
    setFen(start + "DBd - 0 1");
    EXPECT_EQ(staticEval(), allRights + 45);
    setFen(start + "B - 0 1");
    // White has lost one right (-45) and Black both (+90).
    EXPECT_EQ(staticEval(), allRights - 45 + 90);

    setFen("1rk4r/pppppppp/2nbbn2/8/8/2NBBN2/PPPPPPPP/1RK4R w HBhb - 0 1");
    // The king already stands on c1, its target square, so from and to are both 2 and only the
    // rook moves, b1 to d1.
    makeMove(pos, makeMoveValue(2, 2, WK, QUEEN_CASTLE));
    const int afterCastling = staticEval();
    pos.chess960 = false;
    setFen("1rk4r/pppppppp/2nbbn2/8/8/2NBBN2/PPPPPPPP/2KR3R b kq - 1 1");
    EXPECT_EQ(afterCastling, staticEval());
}

TEST_F(Evaluation, ScoreIsFromTheSideToMove) {
    for (const auto& [fen, score] : handEvaluated) {
        std::string flipped = fen;
        const std::size_t side = flipped.find(' ') + 1;
        // Only the side letter changes, and the score must negate exactly, so no bonus for having
        // the move may enter it.
        flipped[side] = flipped[side] == 'w' ? 'b' : 'w';
        setFen(flipped);
        EXPECT_EQ(staticEval(), -score) << flipped;
    }
}

TEST_F(Evaluation, GivenAttackMapsAreUsedAsTheyAre) {
    for (const char* fen : benchPositions) {
        setFen(fen);
        const int inside = staticEval();
        EXPECT_EQ(evaluate(pos, ctx.pawns, 0, 0, attackMap(pos, WHITE), attackMap(pos, BLACK)), inside) << fen;
        // ALL_ONES in either map argument makes evaluate work out the maps itself, so the 0 beside
        // it has no effect. The 0, 0 pair in place of staticEval's wide bounds must not alter the
        // score either.
        EXPECT_EQ(evaluate(pos, ctx.pawns, 0, 0, ALL_ONES, 0), inside) << fen;
    }
    setFen("r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1");
    // Two zero maps are taken literally: no square counts as attacked, so the c4 bishop gains b5
    // and mobility rises from 4 to 5.
    EXPECT_NE(evaluate(pos, ctx.pawns, 0, 0, 0, 0), 135);
}

TEST_F(Evaluation, EvaluationChangesNothingButThePawnHashTable) {
    setFen("r3k3/p1pb4/5np1/3N4/2B1P3/1P6/P6P/4K2R w Kq - 0 1");
    const Layers layers = pos.board_desc;
    const Mailbox mailbox = pos.mb;
    const std::uint64_t key = pos.hash;
    staticEval();
    EXPECT_EQ(pos.board_desc, layers);
    EXPECT_EQ(pos.mb, mailbox);
    EXPECT_EQ(pos.hash, key);
}

// Truncating each weighted step toward zero makes the two views differ by less than one per step.
static int truncatingSteps(const Position& pos) {
    const Bitboard minorsAndRooks = pos.board_desc[WR] | pos.board_desc[BR] | pos.board_desc[WB] | pos.board_desc[BB] |
                                    pos.board_desc[WN] | pos.board_desc[BN];
    // Queens and kings add no steps. The start position has 12 minor pieces and rooks and 16
    // pawns, which allows 12 + 2 * 16 = 44.
    return popCount(minorsAndRooks) + 2 * popCount(pos.board_desc[WP] | pos.board_desc[BP]);
}

TEST_F(Evaluation, MirroredPositionScoresTheSameForTheSideToMove) {
    std::vector<std::string> fens(std::begin(benchPositions), std::end(benchPositions));
    for (const auto& p : handEvaluated) fens.emplace_back(p.fen);
    for (const std::string& fen : fens) {
        setFen(fen);
        const int score = staticEval();
        // Mirroring swaps colours but keeps the totals, so the count taken here also holds for the
        // mirrored board.
        const int steps = truncatingSteps(pos);
        setFen(mirrorFen(fen));
        // Both scores carry the same sign because mirrorFen exchanges the side to move along with
        // the colours.
        EXPECT_NEAR(staticEval(), score, steps) << fen << " / " << mirrorFen(fen);
    }
}
