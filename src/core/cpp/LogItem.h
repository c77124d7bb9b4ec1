#pragma once

#include "DateTime.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"

#include <optional>
#include <string>

// What a log item reports. The value indexes the event's switch in the settings.
enum LogEventType
{
    ServerStart = 0,
    ServerStop = 1,
    DHCPDiscoverReceived = 2,
    DHCPRequestReceived = 3,
    DHCPOfferSent = 4,
    DHCPAckSent = 5,
    DHCPNakSent = 6,
    DHCPInformReceived = 7,
    DHCPReleaseReceived = 8
};

// One entry of the event log, stamped with the local time at which it was made.
class LogItem
{
public:
    static constexpr int EVENT_TYPE_COUNT = 9;

    // A null address is absent; given ones are copied. The callers pass the addresses that
    // the event type needs.
    LogItem(int eventType, HardwareAddress* clientHardwareAddress, IPv4Address* ipAddress, bool messageIgnored);

    DateTime GetTime() const;
    std::string GetEventTypeName() const;
    std::string GetDetails() const;
    // The item's line of the log file, without a line end.
    std::string ToString() const;

    // "other event" for a value outside 0 to 8.
    static std::string EventTypeToString(int eventType);
    static bool IsValidEventType(int eventType);

private:
    std::string HardwareAddressText() const;
    std::string IPAddressText() const;

    int eventType;
    DateTime time;
    std::optional<HardwareAddress> clientHardwareAddress;
    std::optional<IPv4Address> ipAddress;
    bool messageIgnored;
};
