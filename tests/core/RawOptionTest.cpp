/*
 * Builds options from a code text and a data text, then checks the parsed numbers, the texts given
 * back and the byte record. Texts that break a rule must raise an application error, whose number
 * tells a bad code (25), a bad value (26), missing data (27) and too much data (28) apart.
 */
#include "ErrorCodes.h"
#include "RawOption.h"

#include <gtest/gtest.h>

namespace
{
// Puts the space before each value but the first, so the text has no trailing space; a count of 0
// gives an empty text.
std::string Values(int count, const char* value = "7")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? " " : "") + std::string(value);
    return text;
}
}

TEST(RawOptionTest, TextsAndRecord)
{
    const RawOption option("4", "192 168 1 100");
    EXPECT_EQ(option.GetCode(), 4);
    EXPECT_EQ(option.GetData(), (std::vector<unsigned char>{192, 168, 1, 100}));
    EXPECT_EQ(option.GetCodeString(), "4");
    EXPECT_EQ(option.GetDataString(), "192 168 1 100");
    // The record is code 4, length 4, then the four data bytes.
    EXPECT_EQ(option.ToBytes(), (std::vector<unsigned char>{4, 4, 192, 168, 1, 100}));

    const RawOption rebuilt(option.GetCodeString(), option.GetDataString());
    EXPECT_EQ(rebuilt.GetCode(), option.GetCode());
    EXPECT_EQ(rebuilt.GetData(), option.GetData());
}

TEST(RawOptionTest, AcceptedLimits)
{
    const struct
    {
        const char* code;
        std::string data;
        int expectedCode;
        std::size_t expectedLength;
    } cases[] = {
        {"0", "0", 0, 1},
        {"254", "255", 254, 1},
        {"004", "1  2", 4, 2},
        {"43", Values(254, "255"), 43, 254},
    };
    for (const auto& c : cases)
    {
        const RawOption option(c.code, c.data);
        EXPECT_EQ(option.GetCode(), c.expectedCode) << c.code;
        EXPECT_EQ(option.GetData().size(), c.expectedLength) << c.code;
    }
    // The texts are rebuilt from the parsed numbers, so leading zeros and doubled spaces are gone.
    EXPECT_EQ(RawOption("004", "007 1  2").GetDataString(), "7 1 2");
    // 254 data bytes plus one for the code and one for the length make 256.
    EXPECT_EQ(RawOption("43", Values(254)).ToBytes().size(), 256u);
}

TEST(RawOptionTest, RefusedTexts)
{
    // The order of the checks shows here: a bad code wins over missing data, and 254 values with a
    // trailing space count as too long (28), not as a bad value (26).
    const struct
    {
        const char* code;
        std::string data;
        int error;
    } cases[] = {
        {"255", "1", 25},
        {"", "1", 25},
        {" 4", "1", 25},
        {"+4", "1", 25},
        {"99999999999", "1", 25},
        {"300", "", 25},
        {"4", "", 27},
        {"4", Values(255), 28},
        {"4", Values(254) + " ", 28},
        {"4", "1 ", 26},
        {"4", " 1", 26},
        {"4", "1\t2", 26},
        {"4", "256", 26},
        {"4", "1 -2", 26},
        {"4", "1 99999999999", 26},
    };
    for (const auto& c : cases)
        EXPECT_APP_ERROR(RawOption(c.code, c.data), c.error);
}
