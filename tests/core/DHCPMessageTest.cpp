/*
 * Turns hand-built byte vectors into DHCPMessage objects and back, checking both directions down
 * to single bytes. Datagram and Read drive the parsing tests, where malformed input must throw an
 * AppException with a fixed code. Reply and Write drive the writing tests, whose output is cut up
 * by OptionBytes or WrittenCodes and compared with literal bytes. Some tests join both halves by
 * reading back what was written. Setter preconditions are assertions instead of exceptions, so
 * death tests cover them.
 */
#include "DHCPMessage.h"
#include "ErrorCodes.h"

#include <gtest/gtest.h>

#include <memory>

using Bytes = std::vector<unsigned char>;

namespace
{
const unsigned char clientMac[] = {0x00, 0x1a, 0x2b, 0x4d, 0x5e, 0x6f};

// A client's request: a valid header and cookie followed by the given option bytes.
Bytes Datagram(const Bytes& optionBytes)
{
    // The options start at 240: 236 bytes of fixed header plus the 4-byte cookie. The vector is
    // zero-filled, so header fields that a test leaves alone read as 0. No End (255) is added
    // here; a caller that wants a readable message has to pass it in optionBytes.
    Bytes bytes(240 + optionBytes.size(), 0);
    bytes[0] = 1;
    bytes[1] = 1;
    bytes[2] = 6;
    // The hardware address field starts at byte 28 and is 16 bytes wide; hlen above is 6, so the
    // ten bytes behind the address are padding.
    std::copy(clientMac, clientMac + 6, bytes.begin() + 28);
    const unsigned char cookie[] = {99, 130, 83, 99};
    std::copy(cookie, cookie + 4, bytes.begin() + 236);
    std::copy(optionBytes.begin(), optionBytes.end(), bytes.begin() + 240);
    return bytes;
}

// The RawMessage is gone when this returns, and bytes is often a temporary, so the returned
// message must hold its own copy of what it parsed.
DHCPMessage Read(const Bytes& bytes)
{
    RawMessage raw(bytes.data(), static_cast<int>(bytes.size()));
    return DHCPMessage(&raw);
}

Bytes ToBytes(const RawMessage& raw)
{
    return Bytes(raw.GetData(), raw.GetData() + raw.GetLength());
}

// The list is taken by value because ToRawMessage edits the vector it is given. Tests that check
// this edit call ToRawMessage themselves; here the change is lost. The returned RawMessage belongs
// to the caller, hence the unique_ptr.
Bytes Write(const DHCPMessage& message, Bytes parameterRequestList = {},
            std::size_t maximumSize = DHCPMessage::MAX_MESSAGE_SIZE)
{
    const std::unique_ptr<RawMessage> raw(message.ToRawMessage(parameterRequestList, maximumSize));
    return ToBytes(*raw);
}

// Needs at least 240 bytes, which a written header and cookie provide.
Bytes OptionBytes(const Bytes& written)
{
    return Bytes(written.begin() + 240, written.end());
}

// Message type and server identifier are set here, so tests built on this reply find 53, 1, 2 and
// 54, 4, 192, 168, 1, 2 among the written options.
DHCPMessage Reply()
{
    DHCPMessage reply;
    reply.SetOp(2);
    reply.SetTransactionID(0x01020304);
    reply.SetClientHardwareAddress(HardwareAddress(clientMac, 6, Ethernet10Mb));
    reply.Options().SetMessageType(DHCPOFFER);
    reply.Options().SetServerIdentifier(IPv4Address(192, 168, 1, 2));
    return reply;
}
}

// The codes tell the stages apart: 19 for a bad header or an out-of-range option value, 4 for a
// missing or wrong cookie, 6 for broken option structure. The last case has two faults: message
// type 9 (19) comes before a 3-byte option 50 (6), and the first one met is reported.
TEST(DHCPMessageReaderTest, ChecksInTheirOrder)
{
    // 235 is one byte less than the fixed header. 239, used below, holds the whole header but is
    // one byte short of the cookie's end, so it must fail at the later check.
    Bytes shortHeader = Datagram({});
    shortHeader.resize(235);
    Bytes noCookieRoom = Datagram({});
    noCookieRoom.resize(239);
    // Both op and cookie are wrong. Getting 19 and not 4 shows that the header fields are checked
    // before the cookie.
    Bytes badOpAndCookie = Datagram({255});
    badOpAndCookie[0] = 3;
    badOpAndCookie[236] = 0;
    Bytes badCookie = Datagram({255});
    badCookie[239] = 98;

    // Starts from a datagram that is valid up to its End option, so the one changed byte is the
    // sole reason for a failure.
    const auto withByte = [](std::size_t offset, unsigned char value) {
        Bytes bytes = Datagram({255});
        bytes[offset] = value;
        return bytes;
    };
    const struct
    {
        const char* name;
        Bytes datagram;
        int error;
    } cases[] = {
        {"235 bytes", shortHeader, 19},
        {"op 0", withByte(0, 0), 19},
        {"op 3 before the cookie", badOpAndCookie, 19},
        {"htype 0", withByte(1, 0), 19},
        {"htype 22", withByte(1, 22), 19},
        {"hlen 17", withByte(2, 17), 19},
        {"239 bytes", noCookieRoom, 4},
        {"bad cookie", badCookie, 4},
        {"no End", Datagram({}), 6},
        {"only pads", Datagram({0, 0, 0}), 6},
        {"no length byte", Datagram({53}), 6},
        {"53 length 2", Datagram({53, 2, 1, 1, 255}), 6},
        {"50 length 3", Datagram({50, 3, 1, 2, 3, 255}), 6},
        {"28 length 5", Datagram({28, 5, 1, 2, 3, 4, 5, 255}), 6},
        {"54 length 0", Datagram({54, 0, 255}), 6},
        {"57 length 1", Datagram({57, 1, 2, 255}), 6},
        {"61 length 1", Datagram({61, 1, 1, 255}), 6},
        {"55 length 0", Datagram({55, 0, 255}), 6},
        {"12 length 0", Datagram({12, 0, 255}), 6},
        {"10 announced, 5 left", Datagram({43, 10, 1, 2, 3, 4, 5}), 6},
        {"data up to the end, no End", Datagram({43, 2, 1, 2}), 6},
        {"53 value 0", Datagram({53, 1, 0, 255}), 19},
        {"53 value 9", Datagram({53, 1, 9, 255}), 19},
        {"57 value 575", Datagram({57, 2, 0x02, 0x3F, 255}), 19},
        {"first fault decides", Datagram({53, 1, 9, 50, 3, 1, 2, 3, 255}), 19},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_APP_ERROR(Read(c.datagram), c.error);
    }
}

TEST(DHCPMessageReaderTest, ReadsTheHeader)
{
    Bytes bytes = Datagram({255});
    // These 24 bytes fill offsets 4 to 27: transaction ID, secs 0x1234, flags 0x8000, then the
    // client, your, server and gateway addresses, four bytes each.
    const Bytes fields = {1, 2, 3, 4, 0x12, 0x34, 0x80, 0x00, 10, 0, 0, 5, 10, 0, 0, 6, 10, 0, 0, 7, 10, 0, 0, 8};
    std::copy(fields.begin(), fields.end(), bytes.begin() + 4);
    bytes[3] = 2;
    // All 64 bytes of the server name are filled without a terminating zero, so the reader has to
    // stop at the end of the field and not run on into the boot file name.
    std::fill(bytes.begin() + 44, bytes.begin() + 108, 'S');
    const char file[] = "boot.img";
    // sizeof counts the zero byte of the literal, which ends the name at eight characters within
    // its 128-byte field.
    std::copy(file, file + sizeof file, bytes.begin() + 108);
    bytes[28 + 6] = 0xEE;  // beyond hlen: ignored

    const DHCPMessage message = Read(bytes);
    EXPECT_EQ(message.GetOp(), 1);
    EXPECT_EQ(message.GetHops(), 2);
    EXPECT_EQ(message.GetTransactionID(), 1 * (1 << 24) + 2 * (1 << 16) + 3 * (1 << 8) + 4);
    EXPECT_EQ(message.GetSecs(), 0x1234);
    EXPECT_TRUE(message.GetBroadcastFlag());
    EXPECT_EQ(message.GetClientIPAddress(), IPv4Address(10, 0, 0, 5));
    EXPECT_EQ(message.GetYourIPAddress(), IPv4Address(10, 0, 0, 6));
    EXPECT_EQ(message.GetServerIPAddress(), IPv4Address(10, 0, 0, 7));
    EXPECT_EQ(message.GetGatewayIPAddress(), IPv4Address(10, 0, 0, 8));
    EXPECT_EQ(message.GetClientHardwareAddress(), HardwareAddress(clientMac, 6, Ethernet10Mb));
    EXPECT_EQ(message.GetServerName(), std::string(64, 'S'));
    EXPECT_EQ(message.GetBootFileName(), "boot.img");
    // Without option 61 the identifier is derived from the hardware address.
    EXPECT_EQ(message.GetClientIdentifier(), ClientIdentifier(HardwareAddress(clientMac, 6, Ethernet10Mb)));

    // With a top byte of 0xFF the ID no longer fits a positive int. The bit pattern has to
    // survive, so the expected value is the negative int with the same bits.
    bytes[4] = 0xFF;
    EXPECT_EQ(Read(bytes).GetTransactionID(), static_cast<int>(0xFF020304u));
}

TEST(DHCPMessageReaderTest, BroadcastFlagIsTheTopBit)
{
    // Byte 10 holds the high half of the flags. 127, 255 sets the other fifteen bits and must
    // still read as false.
    const struct
    {
        unsigned char high, low;
        bool flag;
    } cases[] = {{128, 0, true}, {255, 255, true}, {127, 255, false}, {0, 0, false}};
    for (const auto& c : cases)
    {
        Bytes bytes = Datagram({255});
        bytes[10] = c.high;
        bytes[11] = c.low;
        EXPECT_EQ(Read(bytes).GetBroadcastFlag(), c.flag) << int(c.high) << " " << int(c.low);
    }
}

TEST(DHCPMessageReaderTest, ReadsTheOptionsItKnows)
{
    const DHCPMessage message = Read(Datagram({
        0, 53, 1, 3, 0, 0,
        50, 4, 10, 0, 0, 1,
        50, 4, 10, 0, 0, 2,
        54, 4, 10, 0, 0, 254,
        55, 4, 1, 3, 1, 6,
        57, 2, 0x02, 0x40,
        61, 7, 1, 0x00, 0x1a, 0x2b, 0x4d, 0x5e, 0x6f,
        12, 3, 'p', 'c', '1',
        28, 4, 10, 0, 0, 255,
        1, 4, 255, 255, 255, 0,
        3, 4, 10, 0, 0, 1,
        6, 4, 8, 8, 8, 8,
        51, 4, 0, 0, 1, 0,
        43, 2, 9, 9,
        255, 53, 1, 5, 0xAB,
    }));
    const MessageOptions& options = message.Options();
    EXPECT_EQ(options.GetMessageType(), DHCPREQUEST);
    EXPECT_EQ(options.GetRequestedIPAddress(), IPv4Address(10, 0, 0, 2));
    EXPECT_EQ(options.GetServerIdentifier(), IPv4Address(10, 0, 0, 254));
    EXPECT_EQ(options.GetParameterRequestList(), (Bytes{1, 3, 1, 6}));
    EXPECT_EQ(options.GetMaximumDHCPMessageSize(), 576);
    EXPECT_EQ(options.GetHostName(), "pc1");
    EXPECT_EQ(options.GetBroadcastAddress(), IPv4Address(10, 0, 0, 255));
    const unsigned char option61[] = {1, 0x00, 0x1a, 0x2b, 0x4d, 0x5e, 0x6f};
    EXPECT_EQ(message.GetClientIdentifier(), ClientIdentifier(7, option61));
    // These codes are stepped over by their length and leave no trace in the options, even those
    // for which MessageOptions has typed setters. A getter for an absent option throws 5.
    for (unsigned char skipped : {1, 3, 6, 43, 51})
        EXPECT_FALSE(options.IsPresent(skipped)) << int(skipped);
    EXPECT_TRUE(options.GetRawOptions().empty());
    EXPECT_APP_ERROR(options.GetRouter(), 5);
}

TEST(DHCPMessageReaderTest, EmptyOptionsAndEmptyHardwareAddress)
{
    // The bytes after End would be option 1 with length 2 and one data byte, a truncated record;
    // they must not matter. With hlen set to 0 and no option 61, the client identifier is empty as
    // well.
    Bytes bytes = Datagram({255, 1, 2, 3});
    bytes[2] = 0;
    const DHCPMessage message = Read(bytes);
    for (unsigned int code = 0; code < 256; ++code)
        EXPECT_FALSE(message.Options().IsPresent(static_cast<unsigned char>(code)));
    EXPECT_APP_ERROR(message.Options().GetMessageType(), 5);
    EXPECT_EQ(message.GetClientHardwareAddress().GetLength(), 0);
    EXPECT_EQ(message.GetClientIdentifier(), ClientIdentifier());
}

TEST(DHCPMessageWriterTest, OfferWithRequestList)
{
    DHCPMessage reply = Reply();
    reply.Options().SetIPAddressLeaseTime(3600);
    reply.Options().SetSubnetMask(24);
    reply.Options().SetBroadcastAddress(IPv4Address(192, 168, 1, 255));

    Bytes list = {1, 3, 28, 51};
    const std::unique_ptr<RawMessage> raw(reply.ToRawMessage(list));
    const Bytes written = ToBytes(*raw);
    ASSERT_EQ(written.size(), 268u);
    EXPECT_EQ(OptionBytes(written), (Bytes{1, 4, 255, 255, 255, 0, 28, 4, 192, 168, 1, 255, 51, 4, 0, 0, 14, 16,
                                           53, 1, 2, 54, 4, 192, 168, 1, 2, 255}));
    // ToRawMessage removes from the caller's list the codes that the reply does not carry; no
    // router was set, so 3 is gone.
    EXPECT_EQ(list, (Bytes{1, 28, 51}));
}

TEST(DHCPMessageWriterTest, HeaderBytes)
{
    DHCPMessage reply = Reply();
    reply.SetHops(3);
    reply.SetSecs(0x0102);
    reply.SetBroadcastFlag(true);
    reply.SetYourIPAddress(IPv4Address(192, 168, 1, 10));
    reply.SetServerName("srv");
    const Bytes written = Write(reply);

    Bytes expected(240, 0);
    // In order: op, hardware type, hardware length, hops, four bytes of transaction ID, secs
    // 0x0102 and flags 0x8000, with multi-byte values high byte first.
    const Bytes start = {2, 1, 6, 3, 1, 2, 3, 4, 1, 2, 128, 0};
    std::copy(start.begin(), start.end(), expected.begin());
    const Bytes yiaddr = {192, 168, 1, 10};
    std::copy(yiaddr.begin(), yiaddr.end(), expected.begin() + 16);
    std::copy(clientMac, clientMac + 6, expected.begin() + 28);
    expected[44] = 's';
    expected[45] = 'r';
    expected[46] = 'v';
    const Bytes cookie = {99, 130, 83, 99};
    std::copy(cookie.begin(), cookie.end(), expected.begin() + 236);
    // Comparing all 240 bytes also proves that fields nobody set are written as zero.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 240), expected);

    reply.SetBroadcastFlag(false);
    EXPECT_EQ(Write(reply)[10], 0);
}

// The reply holds 3, 53 and 54. Listed codes lead, and the rest follow in the order 3, 53, 54.
// Absent codes vanish from the list, so {99, 1, 12} ends up empty, while repeated codes that are
// present stay in it.
TEST(DHCPMessageWriterTest, OrderOfOptions)
{
    DHCPMessage reply = Reply();
    reply.Options().SetRouter(IPv4Address(10, 0, 0, 1));
    const struct
    {
        Bytes list;
        Bytes options;
        Bytes listAfter;
    } cases[] = {
        // A code named again is written once, at its first place.
        {{54, 54}, {54, 4, 192, 168, 1, 2, 3, 4, 10, 0, 0, 1, 53, 1, 2, 255}, {54, 54}},
        {{3, 54, 3, 53, 54}, {3, 4, 10, 0, 0, 1, 54, 4, 192, 168, 1, 2, 53, 1, 2, 255}, {3, 54, 3, 53, 54}},
        {{99, 1, 12}, {3, 4, 10, 0, 0, 1, 53, 1, 2, 54, 4, 192, 168, 1, 2, 255}, {}},
        {{}, {3, 4, 10, 0, 0, 1, 53, 1, 2, 54, 4, 192, 168, 1, 2, 255}, {}},
        {{53, 3}, {53, 1, 2, 3, 4, 10, 0, 0, 1, 54, 4, 192, 168, 1, 2, 255}, {53, 3}},
    };
    for (const auto& c : cases)
    {
        Bytes list = c.list;
        EXPECT_EQ(OptionBytes(Write(reply, list)), c.options);
        Bytes changed = c.list;
        // A second call is needed because Write worked on its own copy of the list; changed is
        // passed by reference and shows the edit.
        const std::unique_ptr<RawMessage> raw(reply.ToRawMessage(changed));
        EXPECT_EQ(changed, c.listAfter);
    }
}

TEST(DHCPMessageWriterTest, DomainNameServers)
{
    DHCPMessage reply;
    reply.Options().SetDNSAddress1(IPv4Address(8, 8, 8, 8));
    EXPECT_EQ(OptionBytes(Write(reply)), (Bytes{6, 4, 8, 8, 8, 8, 255}));
    // Both servers share one option 6 record, so the second address raises its length from 4 to 8
    // and does not start another record. Removing option 6 drops both.
    reply.Options().SetDNSAddress2(IPv4Address(1, 1, 1, 1));
    EXPECT_EQ(OptionBytes(Write(reply)), (Bytes{6, 8, 8, 8, 8, 8, 1, 1, 1, 1, 255}));
    reply.Options().RemoveOption(6);
    EXPECT_EQ(OptionBytes(Write(reply)), (Bytes{255}));
}

TEST(DHCPMessageWriterTest, AdditionalOptions)
{
    DHCPMessage reply = Reply();
    // Each RawOption is a code and its data bytes in decimal text. Of the two entries for 66 the
    // first is kept. Codes 12 and 51 are not sent from here, although 12 is requested, whereas 1
    // and 3 are. After the listed 66 and 3 come the typed codes 1, 53 and 54, and then the untyped
    // 200.
    reply.Options().SetRawOptions({RawOption("66", "1 2"), RawOption("3", "10 0 0 9"), RawOption("12", "65"),
                                   RawOption("66", "7"), RawOption("51", "0 0 0 1"), RawOption("1", "255 0 0 0"),
                                   RawOption("200", "0")});
    Bytes list = {66, 12, 3};
    EXPECT_EQ(OptionBytes(Write(reply, list)),
              (Bytes{66, 2, 1, 2, 3, 4, 10, 0, 0, 9, 1, 4, 255, 0, 0, 0, 53, 1, 2, 54, 4, 192, 168, 1, 2, 200, 1, 0, 255}));

    // The server's own value wins over an additional option of the same code.
    reply.Options().SetRouter(IPv4Address(10, 0, 0, 1));
    EXPECT_EQ(OptionBytes(Write(reply, {3})), (Bytes{3, 4, 10, 0, 0, 1, 1, 4, 255, 0, 0, 0, 53, 1, 2, 54, 4, 192, 168,
                                                     1, 2, 66, 2, 1, 2, 200, 1, 0, 255}));

    // Replacing the list drops the flags of the old codes.
    reply.Options().SetRawOptions({RawOption("53", "5"), RawOption("61", "1 2 3")});
    EXPECT_FALSE(reply.Options().IsPresent(66));
    EXPECT_FALSE(reply.Options().IsPresent(3));
    // The additional 53 with value 5 loses to the message type already set, which is written as 2.
    // Option 61 has no value of its own, so the additional one is sent.
    EXPECT_EQ(OptionBytes(Write(reply)), (Bytes{53, 1, 2, 54, 4, 192, 168, 1, 2, 61, 3, 1, 2, 3, 255}));
}

TEST(DHCPMessageWriterTest, TypedFlagsSetOnlyByAdditionalOptions)
{
    DHCPMessage reply;
    reply.Options().SetRawOptions({RawOption("6", "9 9 9 9"), RawOption("28", "10 0 0 255"),
                                   RawOption("51", "1 2 3 4"), RawOption("53", "5"), RawOption("54", "10 0 0 1"),
                                   RawOption("50", "1 2 3 4"), RawOption("55", "1")});
    // Additional values for 6, 28 and 54 are sent; those for 50, 51, 53 and 55 are held back.
    EXPECT_EQ(OptionBytes(Write(reply)), (Bytes{6, 4, 9, 9, 9, 9, 28, 4, 10, 0, 0, 255, 54, 4, 10, 0, 0, 1, 255}));
    // Presence and value are separate: the additional option marks 51 as present, so the getter
    // returns 0 and does not throw, while HasValue still reports that no lease time was set.
    EXPECT_TRUE(reply.Options().IsPresent(51));
    EXPECT_EQ(reply.Options().GetIPAddressLeaseTime(), 0);
    EXPECT_FALSE(reply.Options().HasValue(51));
}

TEST(DHCPMessageWriterTest, ReplyNeverExceedsTheLargestDatagram)
{
    DHCPMessage reply = Reply();
    std::vector<unsigned char> longIdentifier(255, 0x61);
    reply.Options().SetClientIdentifier(ClientIdentifier(255, longIdentifier.data()));
    std::vector<RawOption> additional;
    std::string data = "1";
    for (int i = 1; i < 254; ++i)
        data += " 2";
    // 242 codes between 1 and 254 are untyped. At 256 bytes each they take 61952; with the header,
    // a 257-byte option 61, 53, 54 and End the total is 62459, near the limit.
    for (int code = 1; code < 255; ++code)
        if (!MessageOptions::IsTypedOption(static_cast<unsigned char>(code)))
            additional.emplace_back(std::to_string(code), data);
    reply.Options().SetRawOptions(additional);

    // A request list may repeat a code 255 times. Written each time, option 61 alone would take
    // 255 * 257 = 65535 bytes, so repeats must not add records.
    for (const Bytes& list : {Bytes(255, 61), Bytes{}, Bytes(255, 100)})
    {
        const Bytes written = Write(reply, list);
        EXPECT_LE(written.size(), DHCPMessage::MAX_MESSAGE_SIZE);
        EXPECT_GT(written.size(), 60000u);
        EXPECT_EQ(written.back(), 255);
        const DHCPMessage reread = Read(written);  // every record is whole
        EXPECT_EQ(reread.Options().GetMessageType(), DHCPOFFER);
    }
}

namespace
{
// The option codes of a written message in wire order, End included.
Bytes WrittenCodes(const Bytes& written)
{
    Bytes codes;
    // Steps over code, length and data. The loop must leave at End before the step, since End has
    // no length byte and p + 1 may lie past the vector. A pad would break the stepping too, so
    // this suits messages written without pads.
    for (std::size_t p = 240; p < written.size(); p += 2 + written[p + 1])
    {
        codes.push_back(written[p]);
        if (written[p] == 255)
            break;
    }
    return codes;
}
}

TEST(DHCPMessageWriterTest, RoomForTypeServerLeaseTimeAndEndIsKeptAtTheLimit)
{
    // 548 bytes: the header, then 292 bytes for the others once 53, 54, 51 and End have their 16.
    const auto data = [](int count) {
        std::string text = "7";
        for (int i = 1; i < count; ++i)
            text += " 7";
        return text;
    };
    // Option 43 takes 256 of the 292 bytes and leaves 36. Option 44 with 35 data bytes needs 37
    // and is skipped; 45 with 34 needs exactly 36, with 35 it is skipped too, and the 6-byte
    // option 1 then fits. Without a lease time 42 bytes are left, so the same borders lie at 41
    // and 40 data bytes.
    const struct
    {
        const char* name;
        bool leaseTime;
        int tooLong;    // data bytes of option 44, after 43 with 254
        int fillerSize; // data bytes of option 45, after 44
        Bytes codes;
    } cases[] = {
        // 44 would still leave room for End alone, but not for 53, 54 and 51: it is left out;
        // 45 then fills the message to exactly 548 bytes, and 1 no longer fits.
        {"with lease time", true, 35, 34, {43, 45, 53, 54, 51, 255}},
        // 45 is one byte too long; the smaller 1 after it still fits.
        {"with lease time, filler too long", true, 35, 35, {43, 53, 54, 51, 1, 255}},
        // No option 51: no room is kept for it, so 6 bytes more fit.
        {"without lease time", false, 41, 40, {43, 45, 53, 54, 255}},
        {"without lease time, filler too long", false, 41, 41, {43, 53, 54, 1, 255}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DHCPMessage reply = Reply();
        if (c.leaseTime)
            reply.Options().SetIPAddressLeaseTime(3600);
        reply.Options().SetRawOptions({RawOption("43", data(254)), RawOption("44", data(c.tooLong)),
                                       RawOption("45", data(c.fillerSize)), RawOption("1", "255 0 0 0")});
        // The kept codes come last in the list.
        const Bytes written = Write(reply, {43, 44, 45, 53, 54, 51}, 548);
        EXPECT_LE(written.size(), 548u);
        EXPECT_EQ(WrittenCodes(written), c.codes);
        // Reading the message back would throw if a record had been cut short, so this also shows
        // that the options are whole.
        EXPECT_EQ(Read(written).Options().GetServerIdentifier(), IPv4Address(192, 168, 1, 2));
    }
}

TEST(DHCPMessageWriterTest, MaximumReplySizeOfARequest)
{
    // The limit is the announced size less 28 bytes for the IP and UDP headers: 576 gives 548,
    // 1500 (5 * 256 + 220) gives 1472 and 65535 gives 65507. Without option 57 the result is the
    // same as for 576.
    EXPECT_EQ(Read(Datagram({53, 1, 1, 255})).GetMaximumReplySize(), 548u);
    EXPECT_EQ(Read(Datagram({57, 2, 2, 64, 255})).GetMaximumReplySize(), 548u);
    EXPECT_EQ(Read(Datagram({57, 2, 5, 220, 255})).GetMaximumReplySize(), 1472u);
    EXPECT_EQ(Read(Datagram({57, 2, 255, 255, 255})).GetMaximumReplySize(), 65507u);
}

TEST(DHCPMessageWriterTest, RoundTrip)
{
    DHCPMessage reply = Reply();
    reply.SetClientIPAddress(IPv4Address(10, 1, 1, 1));
    reply.SetGatewayIPAddress(IPv4Address(10, 1, 1, 2));
    // 127 characters are the longest name that leaves room for the zero byte in the 128-byte
    // field.
    reply.SetBootFileName(std::string(127, 'f'));
    const unsigned char identifier[] = {0, 1, 2};
    reply.Options().SetClientIdentifier(ClientIdentifier(3, identifier));
    reply.Options().SetBroadcastAddress(IPv4Address(10, 1, 1, 255));

    const DHCPMessage read = Read(Write(reply));
    EXPECT_EQ(read.GetOp(), 2);
    EXPECT_EQ(read.GetTransactionID(), 0x01020304);
    EXPECT_EQ(read.GetClientIPAddress(), IPv4Address(10, 1, 1, 1));
    EXPECT_EQ(read.GetGatewayIPAddress(), IPv4Address(10, 1, 1, 2));
    EXPECT_EQ(read.GetClientHardwareAddress(), reply.GetClientHardwareAddress());
    EXPECT_EQ(read.GetBootFileName(), std::string(127, 'f'));
    EXPECT_EQ(read.GetServerName(), "");
    EXPECT_EQ(read.GetClientIdentifier(), ClientIdentifier(3, identifier));
    EXPECT_EQ(read.Options().GetServerIdentifier(), IPv4Address(192, 168, 1, 2));
    EXPECT_EQ(read.Options().GetBroadcastAddress(), IPv4Address(10, 1, 1, 255));

    // A name read without its zero byte stays inside its field when written back.
    Bytes bytes = Datagram({255});
    // Fills the server name and boot file name fields completely. On writing, the last byte of
    // each, 107 and 235, must be zero, so the 64-character server name comes back with 63.
    std::fill(bytes.begin() + 44, bytes.begin() + 236, 'n');
    const Bytes rewritten = Write(Read(bytes));
    EXPECT_EQ(rewritten[107], 0);
    EXPECT_EQ(rewritten[235], 0);
    EXPECT_EQ(Read(rewritten).GetServerName(), std::string(63, 'n'));
}

TEST(MessageOptionsTest, PresenceAndGetters)
{
    MessageOptions options;
    EXPECT_APP_ERROR(options.GetSubnetMask(), 5);
    EXPECT_APP_ERROR(options.GetDNSAddress2(), 5);
    EXPECT_APP_ERROR(options.GetClientIdentifier(), 5);
    // Presence does not depend on the value: a zero address still marks option 6 as present. The
    // second address shares that mark, so its getter now returns zero where it threw 5 before.
    options.SetDNSAddress1(IPv4Address());
    EXPECT_TRUE(options.IsPresent(6));
    EXPECT_EQ(options.GetDNSAddress2(), IPv4Address());
    options.SetSubnetMask(32);
    EXPECT_EQ(options.GetSubnetMask(), 32);

    for (unsigned int code = 0; code < 256; ++code)
    {
        const bool typed = code == 0 || code == 1 || code == 3 || code == 6 || code == 12 || code == 28 || code == 50 ||
                           code == 51 || code == 53 || code == 54 || code == 55 || code == 57 || code == 61 || code == 255;
        EXPECT_EQ(MessageOptions::IsTypedOption(static_cast<unsigned char>(code)), typed) << code;
    }
}

// Each value lies just outside its range: mask length 33, message type 9, size 575, and a
// 64-character server name that leaves no room for its zero byte. A second DNS address needs the
// first one set before it. The assertions have to be compiled in, or the statements will not die.
TEST(MessageOptionsDeathTest, PreconditionsAreAsserted)
{
    MessageOptions options;
    EXPECT_DEATH(options.SetSubnetMask(33), "Assertion failed");
    EXPECT_DEATH(options.SetMessageType(9), "Assertion failed");
    EXPECT_DEATH(options.SetMaximumDHCPMessageSize(575), "Assertion failed");
    EXPECT_DEATH(options.SetDNSAddress2(IPv4Address(1, 1, 1, 1)), "Assertion failed");
    DHCPMessage message;
    EXPECT_DEATH(message.SetServerName(std::string(64, 'x')), "Assertion failed");
}
