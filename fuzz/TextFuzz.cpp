// Arbitrary text to the parsers of addresses, numbers and additional options. Whatever they
// accept must come back unchanged through its own text form.
#include "AppException.h"
#include "Assert.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "RawOption.h"
#include "Tools.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
// Runs the parser; an AppException must carry one of the allowed codes.
template <typename Parse>
void Try(Parse parse, int allowedLow, int allowedHigh)
{
    try
    {
        parse();
    }
    catch (const AppException& e)
    {
        ZORVIK_ASSERT(e.GetCode() >= allowedLow && e.GetCode() <= allowedHigh);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    Try([&] {
        const IPv4Address address(text);
        ZORVIK_ASSERT(IPv4Address(address.ToString()) == address);
    }, 17, 17);
    Try([&] {
        const HardwareAddress address(text);
        ZORVIK_ASSERT(address.GetLength() == 6 && HardwareAddress(address.ToString()) == address);
    }, 20, 20);
    Try([&] {
        const int value = Tools::StringToInt(text);
        ZORVIK_ASSERT(value >= 0 && Tools::StringToInt(Tools::IntToString(value)) == value);
    }, 24, 24);

    const std::size_t newline = text.find('\n');
    const std::string code = text.substr(0, newline);
    const std::string values = newline == std::string::npos ? std::string() : text.substr(newline + 1);
    Try([&] {
        const RawOption option(code, values);
        const RawOption rebuilt(option.GetCodeString(), option.GetDataString());
        ZORVIK_ASSERT(rebuilt.GetCode() == option.GetCode() && rebuilt.GetData() == option.GetData());
        ZORVIK_ASSERT(option.GetCode() < 255 && !option.GetData().empty() && option.GetData().size() <= 254);
    }, 25, 28);
    return 0;
}
