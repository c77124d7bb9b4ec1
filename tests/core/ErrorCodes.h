#pragma once

#include "AppException.h"

#include <gtest/gtest.h>

// Expects the statement to throw an AppException with the given code.
#define EXPECT_APP_ERROR(statement, expectedCode)                                              \
    do                                                                                         \
    {                                                                                          \
        try                                                                                    \
        {                                                                                      \
            statement;                                                                         \
            ADD_FAILURE() << #statement " did not throw " << (expectedCode);                   \
        }                                                                                      \
        catch (const AppException& e)                                                          \
        {                                                                                      \
            EXPECT_EQ(e.GetCode(), (expectedCode)) << #statement;                              \
        }                                                                                      \
    } while (false)
