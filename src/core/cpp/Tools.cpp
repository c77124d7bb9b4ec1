#include "Tools.h"

#include "AppException.h"
#include "Assert.h"
#include "RegularFile.h"

namespace
{

constexpr char CR = '\r';
constexpr char LF = '\n';

// A text with mixed line ends is judged by its first LF alone. The lf > 0 test keeps content[lf -
// 1] in range when the text starts with LF, which counts as Unix.
EOLStyle DetectEOLOf(const std::string& content)
{
    const std::size_t lf = content.find(LF);
    if (lf == std::string::npos)
        return EOLUnknown;
    return lf > 0 && content[lf - 1] == CR ? EOLWindows : EOLUnix;
}

// Only an LF and the CR right before it are affected; a CR elsewhere stays. Towards Windows a CR
// is added just where none precedes the LF, so "a\nb\r\n" becomes "a\r\nb\r\n" with nothing
// doubled.
std::string WithEOL(const std::string& content, EOLStyle to)
{
    std::string converted;
    converted.reserve(to == EOLWindows ? content.size() + Tools::CountCharacter(content, LF) : content.size());
    for (std::size_t i = 0; i < content.size(); ++i)
    {
        const bool afterCR = i > 0 && content[i - 1] == CR;
        if (content[i] == LF && to == EOLWindows && !afterCR)
            converted += CR;
        // That CR was copied in the previous round and is still the last character of converted,
        // so pop_back removes exactly it.
        if (content[i] == LF && to == EOLUnix && afterCR)
            converted.pop_back();
        converted += content[i];
    }
    return converted;
}

constexpr std::uint32_t replacementCharacter = 0xFFFD;

bool IsSurrogate(std::uint32_t codePoint)
{
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// Decodes the UTF-8 sequence at text[i]; gives its length, or 0 when it is not valid.
std::size_t DecodeUTF8(const std::string& text, std::size_t i, std::uint32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t smallest;
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    // 0xC0 and 0xC1 are no valid leads, as they could only begin overlong forms of values below
    // 0x80; leads above 0xF4 would exceed 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        codePoint = lead & 0x1Fu;
        smallest = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        codePoint = lead & 0x0Fu;
        smallest = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    }
    else
        return 0;
    if (text.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k)
    {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six low bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        codePoint = codePoint << 6 | (next & 0x3Fu);
    }
    // The lead byte does not rule out every overlong form: E0 80 80 decodes to 0, below the 0x800
    // that three bytes must reach. codePoint may already be changed when 0 is returned, so callers
    // must test the length first.
    if (codePoint < smallest || codePoint > 0x10FFFF || IsSurrogate(codePoint))
        return 0;
    return length;
}

bool IsSlash(char c)
{
    return c == '/' || c == '\\';
}
}

namespace Tools
{
// A power of two has a single bit set, so 8 & 7 is 0 while 6 & 5 is 4. Zero would pass that test
// and is excluded separately.
bool IsPowerOfTwo(unsigned int value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

std::size_t CountCharacter(const std::string& text, char character)
{
    std::size_t count = 0;
    for (const char c : text)
        if (c == character)
            ++count;
    return count;
}

void Trim(std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
    {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

// The result has at least one piece, even for an empty text. With a comma, "a,,b" gives "a" and
// "b", but a delimiter at either end still yields an empty piece there: ",a" gives "" and "a".
std::vector<std::string> Split(std::string text, char delimiter)
{
    std::vector<std::string> pieces;
    std::string piece;
    bool afterDelimiter = false;
    for (const char c : text)
    {
        if (c != delimiter)
            piece += c;
        else if (!afterDelimiter)
        {
            pieces.push_back(piece);
            piece.clear();
        }
        afterDelimiter = c == delimiter;
    }
    pieces.push_back(piece);
    return pieces;
}

std::vector<std::string> SplitBySpaces(std::string text)
{
    return Split(text, ' ');
}

int StringToInt(const std::string& text)
{
    if (text.empty())
        throw AppException(ErrorNotInteger);
    long long value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            throw AppException(ErrorNotInteger);
        value = value * 10 + (c - '0');
        // Testing after each digit keeps value small enough that the next multiplication by ten
        // cannot overflow, however long the text is.
        if (value > 2147483647)
            throw AppException(ErrorNotInteger);
    }
    return static_cast<int>(value);
}

std::string IntToString(int value)
{
    return std::to_string(value);
}

void ToLower(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

EOLStyle DetectEOL(const std::string& fileName, std::uint64_t maxFileSize)
{
    return DetectEOLOf(RegularFile::Read(fileName, maxFileSize));
}

void ConvertEOL(const std::string& fileName, EOLStyle from, EOLStyle to, std::uint64_t maxFileSize)
{
    ZORVIK_ASSERT(from != EOLUnknown && to != EOLUnknown);
    if (from == to)
        return;
    RegularFile::Decode(
        [&] { ReplaceWritableFileContent(fileName, WithEOL(RegularFile::Read(fileName, maxFileSize), to)); });
}

void ConvertFileToWindowsEOL(const std::string& fileName, std::uint64_t maxFileSize)
{
    const std::string content = RegularFile::Read(fileName, maxFileSize);
    switch (DetectEOLOf(content))
    {
    case EOLUnknown:
        throw AppException(ErrorEOLStyle);
    case EOLUnix:
        RegularFile::Decode([&] { ReplaceWritableFileContent(fileName, WithEOL(content, EOLWindows)); });
        break;
    case EOLWindows:
        break;
    }
}

bool IsValidPath(const std::string& path)
{
    return path.find_first_of("?*><|") == std::string::npos;
}

std::string NormalizePath(const std::string& path)
{
    std::string normalized;
    normalized.reserve(path.size());
    bool colonSeen = false;
    for (std::size_t i = 0; i < path.size(); ++i)
    {
        const char c = path[i];
        switch (c)
        {
        case '"':
        case '*':
        case '<':
        case '>':
        case '?':
        case '|':
            break;
        case ':':
            if (!colonSeen)
                normalized += c;
            colonSeen = true;
            break;
        case '/':
        case '\\':
            if (i + 1 == path.size() || !IsSlash(path[i + 1]))
                normalized += '/';
            break;
        default:
            // Control characters, a line end among them, would split the settings file's line;
            // a NUL would cut the path short where the system opens it.
            if (static_cast<unsigned char>(c) > 0x1F)
                normalized += c;
        }
    }
    return normalized;
}

std::string AppendPath(const std::string& path, const std::string& more)
{
    if (path.empty())
        return more;
    if (more.empty())
        return path;
    // Exactly one '/' ends up at the joint: "a/" and "/b" give "a/b". A path of "/" is emptied
    // here and gets its slash back below, so "/" and "b" give "/b".
    std::string joined = path;
    while (!joined.empty() && joined.back() == '/')
        joined.pop_back();
    const std::size_t start = more.find_first_not_of('/');
    joined += '/';
    if (start != std::string::npos)
        joined.append(more, start, std::string::npos);
    return joined;
}

std::vector<unsigned char> SerializeUInt64(std::uint64_t value)
{
    std::vector<unsigned char> bytes(8);
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return bytes;
}

std::uint64_t DeserializeUInt64(const std::vector<unsigned char>& serializedData)
{
    ZORVIK_ASSERT(serializedData.size() == 8);
    std::uint64_t value = 0;
    // The cast must come before the shift: an unsigned char is promoted to int, which is too
    // narrow for shifts up to 56.
    for (std::size_t i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(serializedData[i]) << (8 * i);
    return value;
}

bool ContainsArgument(int argc, char** argv, std::string argument)
{
    Trim(argument);
    ToLower(argument);
    for (int i = 0; i < argc; ++i)
    {
        std::string candidate = argv[i];
        Trim(candidate);
        ToLower(candidate);
        if (candidate == argument)
            return true;
    }
    return false;
}

wchar_t* ToWideString(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        std::uint32_t codePoint = 0;
        const std::size_t length = DecodeUTF8(text, i, codePoint);
        wide += static_cast<wchar_t>(length > 0 ? codePoint : replacementCharacter);
        // An invalid byte yields one replacement character and a step of one, so the loop always
        // advances and decoding resumes at the next byte.
        i += length > 0 ? length : 1;
    }
    // The extra element is for the terminator, which wstring::copy does not write.
    wchar_t* result = new wchar_t[wide.size() + 1];
    wide.copy(result, wide.size());
    result[wide.size()] = L'\0';
    return result;
}

std::string FromWideString(const wchar_t* text)
{
    std::string narrow;
    for (; *text != L'\0'; ++text)
    {
        const auto codePoint = static_cast<std::uint32_t>(*text);
        if (codePoint < 0x80)
            narrow += static_cast<char>(codePoint);
        else if (codePoint < 0x800)
        {
            narrow += static_cast<char>(0xC0 | codePoint >> 6);
            narrow += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else if (IsSurrogate(codePoint))
            narrow += '?';
        else if (codePoint < 0x10000)
        {
            // The bits are split 4, 6 and 6: 0x20AC gives E2 82 AC, the sequence DecodeUTF8 turns
            // back into 0x20AC.
            narrow += static_cast<char>(0xE0 | codePoint >> 12);
            narrow += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
            narrow += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else if (codePoint <= 0x10FFFF)
        {
            narrow += static_cast<char>(0xF0 | codePoint >> 18);
            narrow += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
            narrow += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
            narrow += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        else
            narrow += '?';
    }
    return narrow;
}
}
