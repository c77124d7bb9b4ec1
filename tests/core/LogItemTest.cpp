/*
 * Checks the text of log lines for the event types, and that a LogItem keeps its own copies of the
 * addresses it was given by pointer. A line is the time stamp, a colon and a space, then the event
 * name followed by details that depend on the event type and on which addresses were passed.
 */
#include "LogItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

namespace
{
HardwareAddress mac("00:1a:2b:4d:5e:6f");
IPv4Address address(192, 168, 1, 240);
IPv4Address none;

// The line without its time stamp, which must be the one of the item.
std::string Line(const LogItem& item)
{
    const std::string line = item.ToString();
    const std::string stamp = item.GetTime().ToString();
    EXPECT_EQ(line.substr(0, stamp.size() + 2), stamp + ": ");
    return line.substr(stamp.size() + 2);
}
}

TEST(LogItemTest, LinesOfEveryEventType)
{
    const struct
    {
        LogItem item;
        const char* line;
    } cases[] = {
        {LogItem(ServerStart, nullptr, &address, false), "Server start, listening IP address = 192.168.1.240"},
        {LogItem(ServerStop, nullptr, nullptr, false), "Server stop"},
        {LogItem(DHCPDiscoverReceived, &mac, nullptr, true),
         "DHCP Discover received, message ignored, client hardware address = 00:1a:2b:4d:5e:6f"},
        {LogItem(DHCPRequestReceived, &mac, &address, false),
         "DHCP Request received, client hardware address = 00:1a:2b:4d:5e:6f, client IP address = 192.168.1.240"},
        {LogItem(DHCPRequestReceived, &mac, &none, false),
         "DHCP Request received, client hardware address = 00:1a:2b:4d:5e:6f"},
        {LogItem(DHCPOfferSent, &mac, &none, false),
         "DHCP Offer sent, client hardware address = 00:1a:2b:4d:5e:6f, offered IP address = 0.0.0.0"},
        {LogItem(DHCPAckSent, &mac, &none, false), "DHCP ACK sent, client hardware address = 00:1a:2b:4d:5e:6f"},
        {LogItem(DHCPNakSent, &mac, &address, false),
         "DHCP NAK sent, client hardware address = 00:1a:2b:4d:5e:6f, client IP address = 192.168.1.240"},
        {LogItem(DHCPInformReceived, &mac, &address, false), "DHCP Inform received"},
        {LogItem(DHCPInformReceived, &mac, &address, true), "DHCP Inform received, message ignored"},
        {LogItem(DHCPReleaseReceived, &mac, &none, true),
         "DHCP Release received, message ignored, client hardware address = 00:1a:2b:4d:5e:6f"},
        {LogItem(9, &mac, &address, false), "other event"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.item), c.line);
    EXPECT_EQ(LogItem::EventTypeToString(-1), "other event");
    EXPECT_EQ(LogItem(DHCPAckSent, &mac, &address, false).GetEventTypeName(), "DHCP ACK sent");
}

TEST(LogItemTest, CopyOutlivesTheOriginal)
{
    auto original = std::make_unique<LogItem>(DHCPAckSent, &mac, &address, false);
    // The original is destroyed before the copy is read, so a copy that merely shared its
    // addresses would be left with dangling ones.
    const LogItem copy = *original;
    const std::string details = original->GetDetails();
    original.reset();
    EXPECT_EQ(copy.GetDetails(), details);
}

TEST(LogItemTest, AddressesTheEventDoesNotCarryAreAProgrammingError)
{
    // The constructor ends the process, so each statement runs in a child process whose error
    // output must contain the given text. The second case fails because only a received message
    // can be ignored, not a sent one.
    EXPECT_DEATH(LogItem(ServerStop, nullptr, &address, false), "IP address");
    EXPECT_DEATH(LogItem(DHCPOfferSent, &mac, &address, true), "ignored");
}

TEST(DateTimeTest, FormatsTheLocalTime)
{
    EXPECT_TRUE(std::regex_match(DateTime::Now().ToString(),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")));
    // All fields are zero: years count from 1900 and months from 0, which prints as 01, while days
    // are printed as they are, giving 00.
    EXPECT_EQ(DateTime().ToString(), "1900-01-00 00:00:00");
}
