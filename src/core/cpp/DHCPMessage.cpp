/*
 * Converts DHCP messages between wire bytes and fields. Reading goes through Parse for the fixed
 * header and ParseOptions for the records after the cookie, and throws AppException at the first
 * malformed value. Writing goes through ToRawMessage, which fills a WriteArea with the header
 * first and the options after it; WriteAnyOption picks the typed field or the raw option as the
 * source of each record. WriteArea alone enforces the size limit, so the functions that write
 * options need not check for room.
 */
#include "DHCPMessage.h"

#include "AppException.h"
#include "Assert.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <iterator>

namespace
{

// Covers the fields before the cookie. A datagram of 236 to 239 bytes with valid fields therefore
// fails with ErrorMagicCookie, not ErrorMessageParsing.
constexpr std::size_t minimumHeaderSize = 236;
constexpr std::size_t serverNameOffset = 44;
constexpr std::size_t serverNameSize = 64;
constexpr std::size_t bootFileNameOffset = 108;
constexpr std::size_t bootFileNameSize = 128;
constexpr std::size_t cookieOffset = 236;
constexpr unsigned char magicCookie[] = {99, 130, 83, 99};
constexpr unsigned char broadcastBit = 0x80;
// Every reply carries them, so room for them is kept before any other option is written.
constexpr unsigned char keptOptions[] = {OptionMessageType, OptionServerIdentifier, OptionIPAddressLeaseTime};

IPv4Address ReadAddress(const unsigned char* bytes)
{
    return IPv4Address(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Stops at the first zero byte. A field with no zero is taken whole, so the result can be size
// characters long.
std::string ReadName(const unsigned char* field, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*>(field);
    return std::string(text, std::find(text, text + size, '\0'));
}

// Bad input leaves as an exception the caller can handle, whereas ZORVIK_ASSERT ends the process.
void Require(bool condition, int code)
{
    if (!condition)
        throw AppException(code);
}

// The area a message is written into: a fixed block on the stack that moves to the heap when a
// reply needs more, never beyond the reader's limit. Room is kept for End and for the records
// that must not be left out; other records that would not leave it are left out.
class WriteArea
{
public:
    // Starts just past the header, with one byte of keptRoom for End. Only the header is zeroed:
    // the writers rely on it for the unused tails of the names and the hardware address, while
    // option bytes are written before size moves past them.
    explicit WriteArea(std::size_t maximumSize)
        : data(fixed), size(DHCPMessage::HEADER_SIZE), capacity(sizeof fixed),
          limit(std::min(maximumSize, DHCPMessage::MAX_MESSAGE_SIZE)), keptRoom(1)
    {
        std::memset(fixed, 0, DHCPMessage::HEADER_SIZE);
    }
    // A copy's data pointer would still point into the fixed block of the source object.
    WriteArea(const WriteArea&) = delete;
    WriteArea& operator=(const WriteArea&) = delete;

    // Valid only until an option write makes Reserve move the block, so the header must be filled
    // before the options.
    unsigned char* Header() { return data; }
    std::size_t Size() const { return size; }

    // Writes one option record; an option that does not fit is left out.
    void WriteOption(unsigned char code, const unsigned char* value, std::size_t length)
    {
        // Two bytes for code and length come on top of the value. At size 500 with keptRoom 1 and
        // limit 548, a value of 45 bytes just fits (500 + 47 + 1) and one of 46 is left out.
        const std::size_t recordSize = 2 + length;
        if (size + recordSize + keptRoom > limit)
            return;
        // Reserving keptRoom as well keeps size + keptRoom within capacity, which Finish depends
        // on.
        Reserve(size + recordSize + keptRoom);
        data[size] = code;
        data[size + 1] = static_cast<unsigned char>(length);
        if (length > 0)
            std::memcpy(data + size + 2, value, length);
        size += recordSize;
    }

    // Takes back what was written since mark and keeps room for it; returns its size.
    std::size_t Keep(std::size_t mark)
    {
        const std::size_t kept = size - mark;
        size = mark;
        keptRoom += kept;
        return kept;
    }
    // Frees kept room for the record about to be written in its place.
    void Release(std::size_t kept) { keptRoom -= kept; }

    RawMessage* Finish()
    {
        // Needs no check, because the byte for End has been part of keptRoom from the start and is
        // never released.
        data[size++] = OptionEnd;
        return new RawMessage(data, static_cast<int>(size));
    }

private:
    void Reserve(std::size_t needed)
    {
        if (needed <= capacity)
            return;
        // Doubling keeps moves rare: 1024 becomes 2048 unless more is needed. The cap cannot fall
        // below needed, since WriteOption has already held it to limit, which is no larger.
        capacity = std::min(std::max(needed, 2 * capacity), DHCPMessage::MAX_MESSAGE_SIZE);
        grown.resize(capacity);
        // Only the move off the stack copies by hand; later growth carries the bytes over in
        // resize. Since resize may relocate them, data is set again each time.
        if (data == fixed)
            std::memcpy(grown.data(), fixed, size);
        data = grown.data();
    }

    unsigned char fixed[1024];
    std::vector<unsigned char> grown;
    unsigned char* data;
    std::size_t size;
    std::size_t capacity;
    std::size_t limit;
    std::size_t keptRoom;  // End and the kept records not yet written
};

void WriteAddress(unsigned char* bytes, const IPv4Address& address)
{
    for (unsigned int i = 0; i < 4; ++i)
        bytes[i] = address[i];
}

void WriteAddressOption(WriteArea& area, unsigned char code, const IPv4Address& address)
{
    unsigned char value[4];
    WriteAddress(value, address);
    area.WriteOption(code, value, sizeof value);
}

// Copies at most size - 1 bytes, so the zeroed header still supplies a terminator: a 64-character
// server name goes out as its first 63.
void WriteName(unsigned char* field, std::size_t size, const std::string& name)
{
    std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}

// The record of the first additional option with that code.
void WriteRawOption(WriteArea& area, const MessageOptions& options, unsigned char code)
{
    for (const RawOption& option : options.GetRawOptions())
    {
        if (option.GetCode() == code)
        {
            area.WriteOption(code, option.GetData().data(), option.GetData().size());
            return;
        }
    }
}

// A typed option from its field. A code whose flag only an additional option set gets that
// option's record where it is an address or an identifier, and nothing otherwise.
void WriteOption(WriteArea& area, const MessageOptions& options, unsigned char code)
{
    if (!options.HasValue(code))
    {
        switch (code)
        {
        case OptionSubnetMask:
        case OptionRouter:
        case OptionDomainNameServer:
        case OptionBroadcastAddress:
        case OptionServerIdentifier:
        case OptionClientIdentifier:
            WriteRawOption(area, options, code);
            break;
        default:
            break;
        }
        return;
    }
    switch (code)
    {
    case OptionSubnetMask:
        WriteAddressOption(area, code, IPv4Address::FromMaskLength(options.GetSubnetMask()));
        break;
    case OptionRouter:
        WriteAddressOption(area, code, options.GetRouter());
        break;
    case OptionDomainNameServer:
    {
        unsigned char value[8];
        WriteAddress(value, options.GetDNSAddress1());
        WriteAddress(value + 4, options.GetDNSAddress2());
        // A zero second address means there is only one, so the length drops to 4 and the zeros
        // are not sent.
        area.WriteOption(code, value, options.GetDNSAddress2().IsZero() ? 4 : 8);
        break;
    }
    case OptionBroadcastAddress:
        ZORVIK_ASSERT(!options.GetBroadcastAddress().IsZero());
        WriteAddressOption(area, code, options.GetBroadcastAddress());
        break;
    case OptionServerIdentifier:
        ZORVIK_ASSERT(!options.GetServerIdentifier().IsZero());
        WriteAddressOption(area, code, options.GetServerIdentifier());
        break;
    case OptionIPAddressLeaseTime:
    {
        const int leaseTime = options.GetIPAddressLeaseTime();
        // Within this range the cast to unsigned keeps the number. The bytes go out highest first:
        // 86400 becomes 0, 1, 81, 128.
        ZORVIK_ASSERT(leaseTime >= 0 && leaseTime < 2147483647);
        const auto seconds = static_cast<std::uint32_t>(leaseTime);
        const unsigned char value[] = {static_cast<unsigned char>(seconds >> 24), static_cast<unsigned char>(seconds >> 16),
                                       static_cast<unsigned char>(seconds >> 8), static_cast<unsigned char>(seconds)};
        area.WriteOption(code, value, sizeof value);
        break;
    }
    case OptionMessageType:
    {
        const auto type = static_cast<unsigned char>(options.GetMessageType());
        area.WriteOption(code, &type, 1);
        break;
    }
    case OptionClientIdentifier:
    {
        const ClientIdentifier identifier = options.GetClientIdentifier();
        unsigned char value[ClientIdentifier::MAX_LENGTH];
        for (unsigned char i = 0; i < identifier.GetLength(); ++i)
            value[i] = identifier[i];
        area.WriteOption(code, value, identifier.GetLength());
        break;
    }
    default:
        break;  // 0, 12, 50, 55, 57 and 255 are never written
    }
}

void WriteAnyOption(WriteArea& area, const MessageOptions& options, unsigned char code)
{
    if (MessageOptions::IsTypedOption(code))
        WriteOption(area, options, code);
    else
        WriteRawOption(area, options, code);
}
}

DHCPMessage::DHCPMessage()
    : op(0), hops(0), transactionID(0), secs(0), broadcastFlag(false)
{
}

// Delegating first gives the plain fields their zeros. If Parse throws, no object comes into
// being, so a half-read message is never seen. The datagram is only read here, not deleted.
DHCPMessage::DHCPMessage(RawMessage* rawMessage) : DHCPMessage()
{
    ZORVIK_ASSERT(rawMessage != nullptr);
    Parse(rawMessage->GetData(), static_cast<std::size_t>(rawMessage->GetLength()));
}

void DHCPMessage::Parse(const unsigned char* data, std::size_t length)
{
    // Must come first: the fixed reads below, up to byte 235, rely on it.
    Require(length >= minimumHeaderSize, ErrorMessageParsing);
    Require(data[0] == 1 || data[0] == 2, ErrorMessageParsing);
    Require(HardwareAddress::IsValidType(data[1]), ErrorMessageParsing);
    Require(data[2] <= HardwareAddress::MAX_LENGTH, ErrorMessageParsing);

    op = data[0];
    hops = data[3];
    // Each byte is widened to unsigned before the shift, since a first byte of 128 or more shifted
    // by 24 would not fit an int.
    transactionID = static_cast<int>(static_cast<std::uint32_t>(data[4]) << 24 | static_cast<std::uint32_t>(data[5]) << 16 |
                                     static_cast<std::uint32_t>(data[6]) << 8 | data[7]);
    secs = static_cast<std::uint16_t>(data[8] << 8 | data[9]);
    // Only the top bit is kept; the other flag bits are dropped and go out as zero in a written
    // message.
    broadcastFlag = (data[10] & broadcastBit) != 0;
    clientIPAddress = ReadAddress(data + 12);
    yourIPAddress = ReadAddress(data + 16);
    serverIPAddress = ReadAddress(data + 20);
    gatewayIPAddress = ReadAddress(data + 24);
    clientHardwareAddress.Set(data + 28, data[2], data[1]);
    serverName = ReadName(data + serverNameOffset, serverNameSize);
    bootFileName = ReadName(data + bootFileNameOffset, bootFileNameSize);

    // The length test comes first so that memcmp does not read past a short datagram.
    Require(length >= HEADER_SIZE && std::memcmp(data + cookieOffset, magicCookie, sizeof magicCookie) == 0,
            ErrorMagicCookie);
    ParseOptions(data, length);
}

void DHCPMessage::ParseOptions(const unsigned char* data, std::size_t length)
{
    std::size_t p = HEADER_SIZE;
    for (;;)
    {
        // Running out of bytes before End is an error, so a datagram of exactly 240 bytes, with a
        // cookie but no options, is refused.
        Require(p < length, ErrorOptionLength);
        const unsigned char code = data[p];
        // Whatever follows End is ignored.
        if (code == OptionEnd)
            return;
        // Pad is a single byte without a length, so it must be handled before the length byte is
        // read.
        if (code == OptionPad)
        {
            ++p;
            continue;
        }
        Require(p + 1 < length, ErrorOptionLength);
        const std::size_t n = data[p + 1];
        // The check before this one ensures p + 2 <= length, so the subtraction cannot wrap. With
        // p at 240 and length 243, one value byte remains: n = 1 passes and n = 4 throws.
        Require(n <= length - p - 2, ErrorOptionLength);
        const unsigned char* value = data + p + 2;

        switch (code)
        {
        case OptionHostName:
            Require(n >= 1, ErrorOptionLength);
            options.SetHostName(std::string(reinterpret_cast<const char*>(value), n));
            break;
        case OptionBroadcastAddress:
            Require(n == 4, ErrorOptionLength);
            options.SetBroadcastAddress(ReadAddress(value));
            break;
        case OptionRequestedIPAddress:
            Require(n == 4, ErrorOptionLength);
            options.SetRequestedIPAddress(ReadAddress(value));
            break;
        case OptionMessageType:
            Require(n == 1, ErrorOptionLength);
            Require(value[0] >= DHCPDISCOVER && value[0] <= DHCPINFORM, ErrorMessageParsing);
            options.SetMessageType(value[0]);
            break;
        case OptionServerIdentifier:
            Require(n == 4, ErrorOptionLength);
            options.SetServerIdentifier(ReadAddress(value));
            break;
        case OptionParameterRequestList:
            Require(n >= 1, ErrorOptionLength);
            options.SetParameterRequestList(std::vector<unsigned char>(value, value + n));
            break;
        case OptionMaximumDHCPMessageSize:
        {
            Require(n == 2, ErrorOptionLength);
            const auto size = static_cast<unsigned short>(value[0] << 8 | value[1]);
            // Keeps the reply size derived from a parsed message at 548 or more, the least that
            // ToRawMessage accepts.
            Require(size >= 576, ErrorMessageParsing);
            options.SetMaximumDHCPMessageSize(size);
            break;
        }
        case OptionClientIdentifier:
            // Meets the precondition of ClientIdentifier, whose assertion would otherwise abort
            // the process on a short option instead of throwing.
            Require(n >= 2, ErrorOptionLength);
            options.SetClientIdentifier(ClientIdentifier(static_cast<unsigned char>(n), value));
            break;
        default:
            break;  // not kept
        }
        // Skips code, length and value, also for options not kept: a message type record at 240
        // leads to 243.
        p += 2 + n;
    }
}

// Works in steps that must keep their order: fill the header, prune the caller's list, measure the
// kept options, then write the records.
RawMessage* DHCPMessage::ToRawMessage(std::vector<unsigned char>& parameterRequestList, std::size_t maximumSize) const
{
    // Leaves ample room for what must not be dropped: with typed values the kept records take 3 +
    // 6 + 6 bytes, so header, records and End need 240 + 15 + 1 = 256 of at least 548.
    ZORVIK_ASSERT(maximumSize >= DEFAULT_ACCEPTED_SIZE - IP_UDP_HEADERS_SIZE);
    WriteArea area(maximumSize);
    unsigned char* header = area.Header();
    header[0] = static_cast<unsigned char>(op);
    header[1] = static_cast<unsigned char>(clientHardwareAddress.GetType());
    header[2] = clientHardwareAddress.GetLength();
    header[3] = hops;
    const auto xid = static_cast<std::uint32_t>(transactionID);
    header[4] = static_cast<unsigned char>(xid >> 24);
    header[5] = static_cast<unsigned char>(xid >> 16);
    header[6] = static_cast<unsigned char>(xid >> 8);
    header[7] = static_cast<unsigned char>(xid);
    header[8] = static_cast<unsigned char>(secs >> 8);
    header[9] = static_cast<unsigned char>(secs);
    header[10] = broadcastFlag ? broadcastBit : 0;
    WriteAddress(header + 12, clientIPAddress);
    WriteAddress(header + 16, yourIPAddress);
    WriteAddress(header + 20, serverIPAddress);
    WriteAddress(header + 24, gatewayIPAddress);
    for (unsigned char i = 0; i < clientHardwareAddress.GetLength(); ++i)
        header[28 + i] = clientHardwareAddress[i];
    WriteName(header + serverNameOffset, serverNameSize, serverName);
    WriteName(header + bootFileNameOffset, bootFileNameSize, bootFileName);
    std::memcpy(header + cookieOffset, magicCookie, sizeof magicCookie);

    // Order and duplicates survive the pruning. A code whose record is later left out for lack of
    // room stays in the list too.
    parameterRequestList.erase(std::remove_if(parameterRequestList.begin(), parameterRequestList.end(),
                                              [this](unsigned char code) { return !options.IsPresent(code); }),
                               parameterRequestList.end());
    // A working copy of the presence flags, marking the options still to be handled.
    std::bitset<256> left = options.GetPresenceFlags();
    // Each kept record is written once to measure it, then taken back until its turn.
    std::size_t keptSizes[std::size(keptOptions)] = {};
    for (std::size_t i = 0; i < std::size(keptOptions); ++i)
    {
        if (left[keptOptions[i]])
        {
            // For a message type record, size goes from 240 to 243 and back to 240, and keptRoom
            // rises by 3, so that other options see that much less room.
            const std::size_t mark = area.Size();
            WriteAnyOption(area, options, keptOptions[i]);
            keptSizes[i] = area.Keep(mark);
        }
    }
    const auto write = [&](unsigned char code) {
        // The reservation must be freed before the write, or the record would be counted twice
        // against the limit and could be left out despite the room kept for it.
        for (std::size_t i = 0; i < std::size(keptOptions); ++i)
            if (keptOptions[i] == code)
                area.Release(keptSizes[i]);
        WriteAnyOption(area, options, code);
    };
    // A code named again is not written again: a reader joins repeated options into one.
    for (const unsigned char code : parameterRequestList)
    {
        if (left[code])
        {
            write(code);
            // Cleared even when the record did not fit, so the pass below does not try it again.
            left[code] = false;
        }
    }
    // The count of flags still set ends the loop right after the highest one, so code never passes
    // 255 and the flags need not be cleared.
    for (std::size_t code = 0, count = left.count(); count > 0; ++code)
    {
        if (left[code])
        {
            write(static_cast<unsigned char>(code));
            --count;
        }
    }
    return area.Finish();
}

RawMessage* DHCPMessage::ToRawMessage(std::size_t maximumSize) const
{
    // Only there to bind the reference parameter; with no requested codes, the options go out in
    // ascending order.
    std::vector<unsigned char> noList;
    return ToRawMessage(noList, maximumSize);
}

std::size_t DHCPMessage::GetMaximumReplySize() const
{
    const std::size_t accepted = options.HasValue(OptionMaximumDHCPMessageSize)
                                     ? options.GetMaximumDHCPMessageSize()
                                     : DEFAULT_ACCEPTED_SIZE;
    // A stated maximum of 1500 gives 1472; without one, 576 gives 548.
    return accepted - IP_UDP_HEADERS_SIZE;
}

int DHCPMessage::GetOp() const { return op; }
void DHCPMessage::SetOp(int newOp) { op = newOp; }
unsigned char DHCPMessage::GetHops() const { return hops; }
void DHCPMessage::SetHops(unsigned char newHops) { hops = newHops; }
int DHCPMessage::GetTransactionID() const { return transactionID; }
void DHCPMessage::SetTransactionID(int newTransactionID) { transactionID = newTransactionID; }
std::uint16_t DHCPMessage::GetSecs() const { return secs; }
void DHCPMessage::SetSecs(std::uint16_t newSecs) { secs = newSecs; }
bool DHCPMessage::GetBroadcastFlag() const { return broadcastFlag; }
void DHCPMessage::SetBroadcastFlag(bool newBroadcastFlag) { broadcastFlag = newBroadcastFlag; }
IPv4Address DHCPMessage::GetClientIPAddress() const { return clientIPAddress; }
void DHCPMessage::SetClientIPAddress(const IPv4Address& newAddress) { clientIPAddress = newAddress; }
IPv4Address DHCPMessage::GetYourIPAddress() const { return yourIPAddress; }
void DHCPMessage::SetYourIPAddress(const IPv4Address& newAddress) { yourIPAddress = newAddress; }
IPv4Address DHCPMessage::GetServerIPAddress() const { return serverIPAddress; }
void DHCPMessage::SetServerIPAddress(const IPv4Address& newAddress) { serverIPAddress = newAddress; }
IPv4Address DHCPMessage::GetGatewayIPAddress() const { return gatewayIPAddress; }
void DHCPMessage::SetGatewayIPAddress(const IPv4Address& newAddress) { gatewayIPAddress = newAddress; }
HardwareAddress DHCPMessage::GetClientHardwareAddress() const { return clientHardwareAddress; }
void DHCPMessage::SetClientHardwareAddress(const HardwareAddress& newAddress) { clientHardwareAddress = newAddress; }
std::string DHCPMessage::GetServerName() const { return serverName; }
std::string DHCPMessage::GetBootFileName() const { return bootFileName; }
// Hands out the message's own options, so changes made through the reference appear in the next
// ToRawMessage.
MessageOptions& DHCPMessage::Options() { return options; }
const MessageOptions& DHCPMessage::Options() const { return options; }

void DHCPMessage::SetServerName(const std::string& newServerName)
{
    // Strictly shorter, so that WriteName, which stops at 63 characters here, cuts nothing off.
    // Parse assigns the field directly and is not bound by this.
    ZORVIK_ASSERT(newServerName.size() < serverNameSize);
    serverName = newServerName;
}

void DHCPMessage::SetBootFileName(const std::string& newBootFileName)
{
    ZORVIK_ASSERT(newBootFileName.size() < bootFileNameSize);
    bootFileName = newBootFileName;
}

ClientIdentifier DHCPMessage::GetClientIdentifier() const
{
    if (options.IsPresent(OptionClientIdentifier))
        return options.GetClientIdentifier();
    // Holds the address bytes without a type byte. A 6-byte address gives length 6, while option
    // 61 carrying a type byte and the same address gives 7, so the two do not compare equal.
    return ClientIdentifier(clientHardwareAddress);
}
