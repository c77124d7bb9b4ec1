/*
 * Pins the texts of selected error codes, so a reworded message fails here, and the fallback for
 * codes without one. Codes 43 and -1 lie just beyond 42 and 0, the outermost codes with a text in
 * the table.
 */
#include "AppException.h"

#include <gtest/gtest.h>

TEST(AppExceptionTest, TextsOfCodes)
{
    const struct
    {
        int code;
        const char* text;
    } cases[] = {
        {0, "Cannot create listening socket"},
        {3, "Receive error, listeing will be stopped"},
        {4, "DHCP Message format error - 'options' field magic cookie not read"},
        {7, "Unknown error"},
        {8, "Unknown error"},
        {9, "IPv4 address value overflow"},
        {11, "Error occured while determining local IP addresses"},
        {24, "String does not contain valid integer"},
        {31, "Settings file parsing error - some lines were not valid, but some settings were loaded"},
        {38, "Cannot get Windows known directory"},
        {42, "The file has unsupported End Of Line style"},
        {43, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppException::GetText(c.code), c.text) << c.code;
}

TEST(AppExceptionTest, KeepsAnyCode)
{
    // An unknown code is kept as given; only its text falls back.
    const AppException e(1000);
    EXPECT_EQ(e.GetCode(), 1000);
    EXPECT_EQ(e.GetText(), "Unknown error");
    EXPECT_EQ(AppException(17).GetText(), "IP address string not valid");
}
