#include "eval/reference_compare.h"

#include <gtest/gtest.h>

TEST_F(ReferenceEvaluation, AgreesAlongRandomGamesFromTheBenchPositions) {
    RefCoverage cov;
    Mismatches out;
    walkBenchPositions(cov, out, 3, 24);
    EXPECT_EQ(out.count, 0) << out.first;
    EXPECT_GT(cov.negativeFractionalSteps, 0);
    EXPECT_GT(cov.outposts, 0);
}

TEST_F(ReferenceEvaluation, AgreesOnRandomSetUpsWithEveryRuleExercised) {
    RefCoverage cov;
    Mismatches out;
    placeRandomPositions(cov, out, 12000, 7);
    EXPECT_EQ(out.count, 0) << out.first;
    expectEveryRuleExercised(cov);
}

// The map's pawn captures are OR-ed square by square, so one pawn on each square, for each
// colour, covers every set of pawns: the map agrees with the pawn capture table exactly.
TEST_F(ReferenceEvaluation, PawnCapturesOfTheMapEqualThePawnTableOnEverySquare) {
    for (int colour : {WHITE, BLACK}) {
        for (int s = 0; s < 64; ++s) {
            Grid g;
            g.fill(EMPTY);
            const int whiteKing = s == 0 ? 7 : 0, blackKing = s == 63 ? 56 : 63;
            g[whiteKing] = WK;
            g[blackKing] = BK;
            g[s] = refPiece(colour, PAWN);
            ASSERT_TRUE(setBoardFromFEN(pos, refFen({g, WHITE, 0, 0})));
            const Square king = colour == WHITE ? whiteKing : blackKing;
            EXPECT_EQ(attackMap(pos, colour), pawnAttacks[colour][s] | kingAttacks[king]) << squareName(s);
        }
    }
}
