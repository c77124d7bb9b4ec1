#pragma once

#include <string>
#include <vector>

// An additional DHCP option set by the administrator: a code 0 to 254 and 1 to 254 data bytes,
// entered and shown as decimal numbers.
class RawOption
{
public:
    // Raises 25 (code), 27 (no data), 28 (more than 254 values) or 26 (a value).
    RawOption(const std::string& codeString, const std::string& dataString);

    unsigned char GetCode() const;
    const std::vector<unsigned char>& GetData() const;
    std::string GetCodeString() const;
    std::string GetDataString() const;
    // The option record: code, data length, data.
    std::vector<unsigned char> ToBytes() const;

    static constexpr std::size_t MAX_DATA_LENGTH = 254;

private:
    static unsigned char ParseCode(const std::string& codeString);
    static std::vector<unsigned char> ParseData(const std::string& dataString);

    unsigned char code;
    std::vector<unsigned char> data;
};
