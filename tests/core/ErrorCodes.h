/*
 * Lets tests check which error code an AppException carries. The macro records a failure and lets
 * the test go on, while AppErrorCode hands the code back as a value for the caller to compare.
 * Both catch AppException alone, so an exception of another type passes through to the test
 * framework.
 */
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

// The code of the AppException that the call raises, 0 when it raises none.
template <typename Call>
int AppErrorCode(Call call)
{
    // The result of the call is discarded. Since 0 stands for no exception, a thrown AppException
    // whose code is 0 could not be told apart from success.
    try
    {
        call();
        return 0;
    }
    catch (const AppException& e)
    {
        return e.GetCode();
    }
}
