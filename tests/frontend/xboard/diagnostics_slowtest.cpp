#include <gtest/gtest.h>

#include "frontend/session.h"
#include "support/engine_process.h"

namespace {

// A count beyond 2^31 is printed in full. The king's one way out of a double check leads to
// a position with queens on both sides, whose paths of six more plies number over 2^31.
TEST(Diagnostics, DivideCountsBeyondThirtyTwoBitsArePrintedInFull) {
    expectLines(session({"setboard 2q1k1q1/p7/8/8/1b6/3n4/4P3/3QK2Q w - - 0 1", "divide 7"}),
                {"static eval: *", "e1f1: 2224850858", "Done. NumMoves: 1"});
}

}  // namespace
