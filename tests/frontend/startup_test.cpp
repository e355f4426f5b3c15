#include <gtest/gtest.h>

#include "support/engine_process.h"

TEST(Startup, EndOfInputEndsWithStatusZero) {
    int status = -1;
    runEngine("", "", &status);
    EXPECT_EQ(status, 0);
}
