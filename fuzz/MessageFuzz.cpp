// Arbitrary bytes to the datagram reader; every accepted message gets a reply written with an
// arbitrary parameter request list and additional options, and the reply must be well formed.
#include "AppException.h"
#include "Assert.h"
#include "DHCPMessage.h"
#include "Tools.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Takes bytes from the front of the input.
class Input
{
public:
    // Keeps a pointer into the caller's bytes without owning them, so the data must outlive this
    // object.
    Input(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    std::size_t Left() const { return size; }
    // Gives 0 once the input is used up, so callers need no end check and a short input still runs
    // to the end.
    unsigned char Byte() { return size > 0 ? (--size, *data++) : 0; }
    std::vector<unsigned char> Take(std::size_t count)
    {
        // Asking for more than is left yields a shorter vector, not an error.
        count = count < size ? count : size;
        std::vector<unsigned char> taken(data, data + count);
        data += count;
        size -= count;
        return taken;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
};

// Every record lies inside the datagram, and the End option is its last byte.
void CheckReply(const RawMessage& reply)
{
    const std::size_t length = static_cast<std::size_t>(reply.GetLength());
    const unsigned char* bytes = reply.GetData();
    // Room for the header and one more byte makes the first read of the loop below valid.
    ZORVIK_ASSERT(length >= DHCPMessage::HEADER_SIZE + 1 && length <= DHCPMessage::MAX_MESSAGE_SIZE);
    std::size_t p = DHCPMessage::HEADER_SIZE;
    while (bytes[p] != OptionEnd)
    {
        // The length byte must lie inside the datagram before it is read. A record 53, 1, 2 then
        // moves p on by 2 + 1 = 3.
        ZORVIK_ASSERT(bytes[p] != OptionPad && p + 1 < length);
        p += 2 + bytes[p + 1];
        // Checked before the loop condition reads bytes[p] again; a reply without End stops here
        // and is not read past its end.
        ZORVIK_ASSERT(p < length);
    }
    ZORVIK_ASSERT(p + 1 == length);
}

// Walks the records with no bounds checks, so CheckReply must have passed on the same reply first.
bool HasRecord(const RawMessage& reply, unsigned char code)
{
    const unsigned char* bytes = reply.GetData();
    for (std::size_t p = DHCPMessage::HEADER_SIZE; bytes[p] != OptionEnd; p += 2 + bytes[p + 1])
        if (bytes[p] == code)
            return true;
    return false;
}

std::vector<RawOption> AdditionalOptions(Input& input)
{
    std::vector<RawOption> options;
    const unsigned int count = input.Byte();
    for (unsigned int i = 0; i < count && input.Left() > 0; ++i)
    {
        // The remainder keeps the code within 0 to 254, so 255, the End option, is never added as
        // a record. The length below is 1 to 254: input bytes 7, 2, 192, 168, 1 give option 7 with
        // the data "192 168 1".
        const unsigned char code = input.Byte() % 255;
        const unsigned int length = 1 + input.Byte() % 254;
        std::string data;
        for (unsigned int k = 0; k < length; ++k)
            data += (k > 0 ? " " : "") + Tools::IntToString(input.Byte());
        options.emplace_back(Tools::IntToString(code), data);
    }
    return options;
}

void WriteReply(const DHCPMessage& request, Input& input)
{
    DHCPMessage reply;
    reply.SetOp(2);
    reply.SetTransactionID(request.GetTransactionID());
    reply.SetBroadcastFlag(request.GetBroadcastFlag());
    reply.SetClientHardwareAddress(request.GetClientHardwareAddress());
    reply.SetYourIPAddress(request.GetClientIPAddress());
    MessageOptions& options = reply.Options();
    options.SetMessageType(1 + input.Byte() % 8);
    options.SetServerIdentifier(IPv4Address(10, 0, 0, 1));
    // One byte picks the optional fields by its bits. 9 = 8 + 1, for example, sets the lease time
    // and the first DNS address; bit 16 counts only together with bit 8.
    const unsigned char settings = input.Byte();
    if (settings & 1)
        options.SetIPAddressLeaseTime(input.Byte() * 3600);
    if (settings & 2)
        options.SetSubnetMask(1 + input.Byte() % 32);
    if (settings & 4)
        options.SetRouter(IPv4Address(10, 0, 0, input.Byte()));
    if (settings & 8)
    {
        options.SetDNSAddress1(IPv4Address(10, 0, 0, 53));
        if (settings & 16)
            options.SetDNSAddress2(IPv4Address(10, 0, 1, 53));
    }
    if (settings & 32)
        options.SetBroadcastAddress(IPv4Address(10, 0, 0, 255));
    if (settings & 64)
        options.SetClientIdentifier(request.GetClientIdentifier());
    options.SetRawOptions(AdditionalOptions(input));

    std::vector<unsigned char> list = input.Take(input.Byte());
    // Copied before the first write, because that call may change its list: the loop below expects
    // each code still in it to be present in the options, which arbitrary requested codes need not
    // be.
    std::vector<unsigned char> limitedList = list;
    const std::unique_ptr<RawMessage> raw(reply.ToRawMessage(list));
    CheckReply(*raw);
    for (const unsigned char code : list)
        ZORVIK_ASSERT(options.IsPresent(code));

    // Within the request's limit the reply still carries 53, 54 and, when set, 51.
    const std::size_t limit = request.GetMaximumReplySize();
    const std::unique_ptr<RawMessage> limited(reply.ToRawMessage(limitedList, limit));
    CheckReply(*limited);
    ZORVIK_ASSERT(static_cast<std::size_t>(limited->GetLength()) <= limit);
    ZORVIK_ASSERT(HasRecord(*limited, OptionMessageType) && HasRecord(*limited, OptionServerIdentifier));
    // Tested both ways: a lease time that was set must survive the limit, and one that was not set
    // must not appear.
    ZORVIK_ASSERT(HasRecord(*limited, OptionIPAddressLeaseTime) == options.HasValue(OptionIPAddressLeaseTime));
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    // Two bytes give a length of up to 65535, which Take cuts to what is left. Bytes after the
    // datagram steer WriteReply.
    const std::size_t length = static_cast<std::size_t>(input.Byte()) << 8 | input.Byte();
    const std::vector<unsigned char> datagram = input.Take(length);
    RawMessage raw(datagram.data(), static_cast<int>(datagram.size()));
    try
    {
        const DHCPMessage request(&raw);
        (void)request.GetClientIdentifier();
        WriteReply(request, input);
    }
    catch (const AppException& e)
    {
        // Refusing a message with one of these three codes is a normal outcome. Another code fails
        // the assertion, and an exception of an unrelated type leaves the function uncaught.
        const int code = e.GetCode();
        ZORVIK_ASSERT(code == 4 || code == 6 || code == 19);
    }
    return 0;
}
