/*
 * A false condition must abort with its text, file and line; a true one lets the test go on.
 */
#include "Assert.h"

#include <gtest/gtest.h>

TEST(AssertDeathTest, FailedConditionPrintsWhereAndAborts)
{
    EXPECT_DEATH(ZORVIK_ASSERT(1 + 1 == 3), "Assertion failed: 1 \\+ 1 == 3, file .*AssertTest.cpp, line [0-9]+");
}

TEST(AssertTest, HoldingConditionDoesNothing)
{
    int value = 2;
    ZORVIK_ASSERT(value == 2);
    EXPECT_EQ(value, 2);
}
