/*
 * Turns the administrator's text into an option and back. The constructor parses the code, then
 * the data, and raises at the first one it refuses, so no half-built option exists. The string
 * getters give decimal text in the form the constructor reads, which is how Settings saves and
 * reloads an option.
 */
#include "RawOption.h"

#include "AppException.h"
#include "Assert.h"
#include "Tools.h"

namespace
{

// StringToInt with its failure reported as another code.
int ParseNumber(const std::string& text, int failureCode)
{
    try
    {
        return Tools::StringToInt(text);
    }
    catch (const AppException& e)
    {
        // The caller's code tells a bad option code from a bad data value; other errors keep
        // theirs.
        if (e.GetCode() == ErrorNotInteger)
            throw AppException(failureCode);
        throw AppException(e.GetCode());
    }
}
}

RawOption::RawOption(const std::string& codeString, const std::string& dataString)
    : code(ParseCode(codeString)), data(ParseData(dataString))
{
}

unsigned char RawOption::GetCode() const
{
    return code;
}

const std::vector<unsigned char>& RawOption::GetData() const
{
    return data;
}

std::string RawOption::GetCodeString() const
{
    return Tools::IntToString(code);
}

std::string RawOption::GetDataString() const
{
    std::string text;
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        if (i > 0)
            text += ' ';
        text += Tools::IntToString(data[i]);
    }
    return text;
}

std::vector<unsigned char> RawOption::ToBytes() const
{
    // The length takes one byte: code 66 with data 1 and 2 becomes 66 2 1 2.
    ZORVIK_ASSERT(!data.empty() && data.size() <= MAX_DATA_LENGTH);
    std::vector<unsigned char> bytes;
    bytes.reserve(data.size() + 2);
    bytes.push_back(code);
    bytes.push_back(static_cast<unsigned char>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

unsigned char RawOption::ParseCode(const std::string& codeString)
{
    const int value = ParseNumber(codeString, ErrorCodeString);
    // 255 is refused because it marks the end of the options.
    if (value > 254)
        throw AppException(ErrorCodeString);
    return static_cast<unsigned char>(value);
}

std::vector<unsigned char> RawOption::ParseData(const std::string& dataString)
{
    if (dataString.empty())
        throw AppException(ErrorEmptyData);
    const std::vector<std::string> pieces = Tools::SplitBySpaces(dataString);
    // Counted before any value is parsed, so 255 pieces are too long even when one is no number.
    if (pieces.size() > MAX_DATA_LENGTH)
        throw AppException(ErrorDataTooLong);

    std::vector<unsigned char> values;
    values.reserve(pieces.size());
    for (const std::string& piece : pieces)
    {
        const int value = ParseNumber(piece, ErrorDataString);
        if (value > 255)
            throw AppException(ErrorDataString);
        values.push_back(static_cast<unsigned char>(value));
    }
    return values;
}
