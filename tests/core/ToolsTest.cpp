/*
 * Checks the text, number, path and argument helpers of Tools against fixed inputs and exact
 * results. Several tests run a table of cases through one helper and print the failing input along
 * with the mismatch. The tests share no state, so their order does not matter. Trim and ToLower
 * change their argument in place; the other helpers are judged by what they return or by the error
 * they raise.
 */
#include "ErrorCodes.h"
#include "Tools.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using Pieces = std::vector<std::string>;

TEST(ToolsTest, IsPowerOfTwo)
{
    for (unsigned int k = 0; k < 32; ++k)
        EXPECT_TRUE(Tools::IsPowerOfTwo(1u << k)) << k;
    // Zero needs its own check: it has no bit set, yet the usual test v & (v - 1) == 0 would
    // accept it.
    for (unsigned int value : {0u, 3u, 6u, 0x80000001u, 0xFFFFFFFFu})
        EXPECT_FALSE(Tools::IsPowerOfTwo(value)) << value;
}

TEST(ToolsTest, TrimRemovesOnlyBlanksAtTheEnds)
{
    const struct
    {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"\ta\r\n", "\ta\r\n"}, {" \tx ", "\tx"}, {"x", "x"},
    };
    for (const auto& c : cases)
    {
        // Trim works in place, so each case gets its own string.
        std::string text = c.text;
        Tools::Trim(text);
        EXPECT_EQ(text, c.trimmed) << '"' << c.text << '"';
    }
}

// A run of separators counts as one, but a run at either end still leaves an empty piece:
// ",,,a,,," gives "", "a", "". Empty text gives one empty piece, not an empty list.
TEST(ToolsTest, Split)
{
    const struct
    {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"a,,b", {"a", "b"}},
        {",a,", {"", "a", ""}},
        {",,,a,,,", {"", "a", ""}},
        {"abc", {"abc"}},
        {"", {""}},
        {",", {"", ""}},
        {"a,b,c", {"a", "b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tools::Split(c.text, ','), c.pieces) << c.text;
    EXPECT_EQ(Tools::SplitBySpaces(" 1  2 "), (Pieces{"", "1", "2", ""}));
}

TEST(ToolsTest, StringToInt)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {{"0", 0}, {"007", 7}, {"2147483647", INT_MAX}, {"0000000000002147483647", INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(Tools::StringToInt(c.text), c.value) << c.text;
    // Signs and blanks are refused, as is anything above INT_MAX. 4294967296 is 2^32, which would
    // wrap to 0 in 32-bit arithmetic, and the last number exceeds 64 bits as well.
    for (const char* text : {"", " 1", "1 ", "-1", "+1", "1a", "2147483648", "4294967296", "99999999999999999999999"})
        EXPECT_APP_ERROR(Tools::StringToInt(text), 24);
}

TEST(ToolsTest, SmallTextHelpers)
{
    EXPECT_EQ(Tools::IntToString(0), "0");
    EXPECT_EQ(Tools::IntToString(-42), "-42");
    // INT_MIN has no positive counterpart in int, so a conversion that negates first would
    // overflow here.
    EXPECT_EQ(Tools::IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(Tools::IntToString(1000000), "1000000");

    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so they catch a range that is one too
    // wide. The two bytes above 0x7F form a UTF-8 letter and must stay unchanged.
    std::string text = "AbZ-\xC4\x84[@]";
    Tools::ToLower(text);
    EXPECT_EQ(text, "abz-\xC4\x84[@]");

    EXPECT_TRUE(Tools::StartsWith("/usr/local", "/usr"));
    EXPECT_TRUE(Tools::StartsWith("abc", ""));
    EXPECT_TRUE(Tools::StartsWith("", ""));
    EXPECT_FALSE(Tools::StartsWith("/Usr", "/usr"));
    EXPECT_FALSE(Tools::StartsWith("ab", "abc"));

    EXPECT_EQ(Tools::CountCharacter("a\nb\n\n", '\n'), 3u);
    EXPECT_EQ(Tools::CountCharacter("", 'a'), 0u);
}

TEST(ToolsTest, UInt64Form)
{
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(Tools::SerializeUInt64(1), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Tools::SerializeUInt64(static_cast<std::uint64_t>(static_cast<std::int64_t>(-1))), Bytes(8, 0xFF));
    // The lowest byte comes first: 0x10 + 0x0E * 256 = 16 + 3584 = 3600.
    EXPECT_EQ(Tools::DeserializeUInt64({0x10, 0x0E, 0, 0, 0, 0, 0, 0}), 3600u);
    EXPECT_EQ(Tools::DeserializeUInt64(Tools::SerializeUInt64(0x0123456789ABCDEFull)), 0x0123456789ABCDEFull);
}

TEST(ToolsTest, Paths)
{
    EXPECT_EQ(Tools::NormalizePath("C://logs\\\\\\\\x.txt"), "C:/logs/x.txt");
    // The first colon stays, as in a drive prefix, and later ones are dropped.
    EXPECT_EQ(Tools::NormalizePath("a:b:c"), "a:bc");
    EXPECT_EQ(Tools::NormalizePath("\"/var/log/x.txt\""), "/var/log/x.txt");
    EXPECT_EQ(Tools::NormalizePath("log?.txt"), "log.txt");
    // Dropping the '?' brings two slashes together, and they are not merged afterwards.
    EXPECT_EQ(Tools::NormalizePath("a/?/b"), "a//b");
    EXPECT_EQ(Tools::NormalizePath("a*<>|b/"), "ab/");
    // Control characters 0 to 31 go; blanks, DEL and UTF-8 bytes stay.
    std::string controls;
    for (char c = 0; c < 32; ++c)
        controls += c;
    EXPECT_EQ(Tools::NormalizePath("/var/log/a.txt\r\n"), "/var/log/a.txt");
    EXPECT_EQ(Tools::NormalizePath("a" + controls + "b"), "ab");
    // The explicit length of 15 keeps the embedded zero byte; without it the string would end at
    // "/var/log".
    EXPECT_EQ(Tools::NormalizePath(std::string("/var/log\0/x.txt", 15)), "/var/log/x.txt");
    EXPECT_EQ(Tools::NormalizePath("a \x7F\xC5\x82"), "a \x7F\xC5\x82");

    // Validity is looser than normal form: quotes and extra colons pass here although
    // NormalizePath removes them.
    EXPECT_TRUE(Tools::IsValidPath("a\"b:c:d"));
    for (const char* path : {"a?b", "a|b", "a*", "<a", "a>"})
        EXPECT_FALSE(Tools::IsValidPath(path)) << path;

    EXPECT_EQ(Tools::AppendPath("/home/u/.local/share", "Quenrix/DHCP Server"), "/home/u/.local/share/Quenrix/DHCP Server");
    EXPECT_EQ(Tools::AppendPath("/tmp/", "/x"), "/tmp/x");
    EXPECT_EQ(Tools::AppendPath("/", "x"), "/x");
    // With one side empty the other comes back as it is, with no slash added.
    EXPECT_EQ(Tools::AppendPath("", "x"), "x");
    EXPECT_EQ(Tools::AppendPath("a", ""), "a");
}

// Case and surrounding blanks are ignored on both sides, so "  -S  " matches "-s". The search
// includes argv[0] and stops at the given count.
TEST(ToolsTest, ContainsArgument)
{
    char program[] = "prog.exe";
    char start[] = "  -S  ";
    char other[] = "-x";
    char* argv[] = {program, start, other};
    EXPECT_TRUE(Tools::ContainsArgument(3, argv, "-s"));
    EXPECT_TRUE(Tools::ContainsArgument(3, argv, "prog.exe"));
    EXPECT_TRUE(Tools::ContainsArgument(3, argv, " -X"));
    EXPECT_FALSE(Tools::ContainsArgument(3, argv, "-m"));
    EXPECT_FALSE(Tools::ContainsArgument(1, argv, "-s"));
    EXPECT_FALSE(Tools::ContainsArgument(0, argv, "prog.exe"));
}

TEST(ToolsTest, WideStrings)
{
    const std::string text = "Zażółć $ \xE2\x82\xAC \xF0\x9F\x98\x80";
    // The caller owns the returned array, hence the array form of unique_ptr, which releases it
    // with delete[].
    const std::unique_ptr<wchar_t[]> wide(Tools::ToWideString(text));
    EXPECT_EQ(std::wstring(wide.get()), L"Za\u017C\u00F3\u0142\u0107 $ \u20AC \U0001F600");
    EXPECT_EQ(Tools::FromWideString(wide.get()), text);

    const std::unique_ptr<wchar_t[]> broken(Tools::ToWideString(std::string("a\xC3", 2)));
    EXPECT_EQ(std::wstring(broken.get()), L"a\uFFFD");
    // C0 AF is an overlong form of '/', and ED A0 80 encodes a surrogate. Decoding the first to a
    // slash would yield a path separator that a search of the bytes for '/' misses.
    const std::unique_ptr<wchar_t[]> overlong(Tools::ToWideString("\xC0\xAF\xED\xA0\x80"));
    EXPECT_EQ(std::wstring(overlong.get()).find(L'/'), std::wstring::npos);
    const std::unique_ptr<wchar_t[]> empty(Tools::ToWideString(""));
    EXPECT_EQ(empty[0], L'\0');

    // Half a surrogate pair and a value past the last code point, 0x10FFFF, have no UTF-8 form;
    // each becomes one '?'.
    const wchar_t invalid[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'\0'};
    EXPECT_EQ(Tools::FromWideString(invalid), "a??");
}
