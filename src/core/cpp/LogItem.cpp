/*
 * Makes one entry of the event log and turns it into text. The constructor stamps the time, copies
 * the addresses it is given and checks them against the rule for the event type; ToString later
 * joins time, event text, ignored mark and details into one line. The texts and the rules are
 * arrays indexed by event number, so both must keep the order of LogEventType.
 */
#include "LogItem.h"

#include "Assert.h"

namespace
{
const char* const eventTexts[LogItem::EVENT_TYPE_COUNT] = {
    "Server start",          "Server stop",   "DHCP Discover received", "DHCP Request received",
    "DHCP Offer sent",       "DHCP ACK sent", "DHCP NAK sent",          "DHCP Inform received",
    "DHCP Release received",
};

// Which addresses each event type carries, and whether its message may be marked ignored.
struct EventRule
{
    bool hardwareAddress;
    bool ipAddress;
    bool mayBeIgnored;
};

// Entry 2, {true, false, true}, reads: a received discover comes with a hardware address, without
// an IP address, and may be marked ignored.
const EventRule eventRules[LogItem::EVENT_TYPE_COUNT] = {
    {false, true, false}, {false, false, false}, {true, false, true}, {true, true, true}, {true, true, false},
    {true, true, false},  {true, true, false},   {true, true, true},  {true, true, true},
};
}

LogItem::LogItem(int eventType, HardwareAddress* clientHardwareAddress, IPv4Address* ipAddress, bool messageIgnored)
    : eventType(eventType), time(DateTime::Now()), messageIgnored(messageIgnored)
{
    if (clientHardwareAddress)
        this->clientHardwareAddress = *clientHardwareAddress;
    if (ipAddress)
        this->ipAddress = *ipAddress;
    // A type outside the table is accepted without a check, since it would index past the end of
    // eventRules; its text becomes "other event".
    if (IsValidEventType(eventType))
    {
        const EventRule& rule = eventRules[eventType];
        // Comparing for equality covers both directions: a needed address that is missing fails,
        // and so does one that the event does not carry.
        ZORVIK_ASSERT(rule.hardwareAddress == (clientHardwareAddress != nullptr) && "hardware address as the event needs");
        ZORVIK_ASSERT(rule.ipAddress == (ipAddress != nullptr) && "IP address as the event needs");
        ZORVIK_ASSERT((rule.mayBeIgnored || !messageIgnored) && "only a received message may be ignored");
    }
}

DateTime LogItem::GetTime() const
{
    return time;
}

std::string LogItem::GetEventTypeName() const
{
    return EventTypeToString(eventType);
}

std::string LogItem::GetDetails() const
{
    switch (eventType)
    {
    case ServerStart:
        return "listening IP address = " + IPAddressText();
    case DHCPDiscoverReceived:
        return "client hardware address = " + HardwareAddressText();
    case DHCPOfferSent:
        return "client hardware address = " + HardwareAddressText() + ", offered IP address = " + IPAddressText();
    case DHCPRequestReceived:
    case DHCPAckSent:
    case DHCPNakSent:
    case DHCPReleaseReceived:
    {
        std::string details = "client hardware address = " + HardwareAddressText();
        // These events can come with a zero address, which is left out of the text just like an
        // absent one.
        if (ipAddress && !ipAddress->IsZero())
            details += ", client IP address = " + ipAddress->ToString();
        return details;
    }
    default:
        return std::string();
    }
}

std::string LogItem::ToString() const
{
    std::string line = time.ToString() + ": " + EventTypeToString(eventType);
    if (messageIgnored)
        line += ", message ignored";
    const std::string details = GetDetails();
    // Empty details add no separator, so a server stop ends after its event text. An ignored
    // discover reads: time, ": DHCP Discover received, message ignored, client hardware address =
    // " and the address.
    if (!details.empty())
        line += ", " + details;
    return line;
}

std::string LogItem::EventTypeToString(int eventType)
{
    return IsValidEventType(eventType) ? eventTexts[eventType] : "other event";
}

bool LogItem::IsValidEventType(int eventType)
{
    return eventType >= 0 && eventType < EVENT_TYPE_COUNT;
}

std::string LogItem::HardwareAddressText() const
{
    return clientHardwareAddress ? clientHardwareAddress->ToString() : std::string();
}

std::string LogItem::IPAddressText() const
{
    return ipAddress ? ipAddress->ToString() : std::string();
}
