/*
 * Runs the comparison with the reference evaluation at greater length than the ordinary test,
 * expecting no mismatch and, over the random set-ups, every rule exercised.
 */
#include "eval/reference_compare.h"

#include <gtest/gtest.h>

class ReferenceEvaluationAtLength : public ReferenceEvaluation {};

TEST_F(ReferenceEvaluationAtLength, AgreesAlongLongRandomGamesFromTheBenchPositions) {
    RefCoverage cov;
    Mismatches out;
    walkBenchPositions(cov, out, 10, 100);
    EXPECT_EQ(out.count, 0) << out.first;
}

TEST_F(ReferenceEvaluationAtLength, AgreesOnManyRandomSetUps) {
    RefCoverage cov;
    Mismatches out;
    placeRandomPositions(cov, out, 400000, 20240601);
    EXPECT_EQ(out.count, 0) << out.first;
    expectEveryRuleExercised(cov);
}
