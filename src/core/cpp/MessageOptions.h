/*
 * Holds what a DHCP message says beyond its fixed header, for requests as read and replies as
 * built. A typed setter stores its value for the code; a getter needs the presence flag, so
 * callers test IsPresent first or let the raised error end the handling, as MessageProcessor does
 * for a message without option 53. Additional options are kept apart as raw records, and a code
 * they flag counts as present without having a typed value.
 */
#pragma once

#include "ClientIdentifier.h"
#include "IPv4Address.h"
#include "RawOption.h"

#include <bitset>
#include <string>
#include <vector>

// The values of option 53.
enum DHCPMessageType
{
    DHCPDISCOVER = 1,
    DHCPOFFER = 2,
    DHCPREQUEST = 3,
    DHCPDECLINE = 4,
    DHCPACK = 5,
    DHCPNAK = 6,
    DHCPRELEASE = 7,
    DHCPINFORM = 8
};

// The option codes the server understands.
enum DHCPOptionCode
{
    OptionPad = 0,
    OptionSubnetMask = 1,
    OptionRouter = 3,
    OptionDomainNameServer = 6,
    OptionHostName = 12,
    OptionBroadcastAddress = 28,
    OptionRequestedIPAddress = 50,
    OptionIPAddressLeaseTime = 51,
    OptionMessageType = 53,
    OptionServerIdentifier = 54,
    OptionParameterRequestList = 55,
    OptionMaximumDHCPMessageSize = 57,
    OptionClientIdentifier = 61,
    OptionEnd = 255
};

// The options of one message: a presence flag per code, typed values for the codes the server
// understands, and the additional options of a reply. Getters raise 5 when the flag is clear.
class MessageOptions
{
public:
    MessageOptions();

    // A code is one byte, so it cannot exceed the 256 flags and needs no range check.
    bool IsPresent(unsigned char code) const { return present[code]; }
    const std::bitset<256>& GetPresenceFlags() const { return present; }
    // True when the typed value of the code was given by its setter (not just flagged by an
    // additional option of that code).
    bool HasValue(unsigned char code) const { return present[code] && hasValue[code]; }
    static bool IsTypedOption(unsigned char code);
    void RemoveOption(unsigned char code);

    // The mask is a prefix length, not an address: 24 stands for 255.255.255.0.
    void SetSubnetMask(unsigned char newMask);
    unsigned char GetSubnetMask() const;
    void SetRouter(const IPv4Address& newRouter);
    IPv4Address GetRouter() const;
    // Both addresses belong to option 6; a single server goes into the first place, which is where
    // MessageProcessor puts a lone DNS 2.
    void SetDNSAddress1(const IPv4Address& newAddress);
    void SetDNSAddress2(const IPv4Address& newAddress);
    IPv4Address GetDNSAddress1() const;
    IPv4Address GetDNSAddress2() const;
    void SetHostName(const std::string& newHostName);
    std::string GetHostName() const;
    void SetBroadcastAddress(const IPv4Address& newAddress);
    IPv4Address GetBroadcastAddress() const;
    void SetRequestedIPAddress(const IPv4Address& newAddress);
    IPv4Address GetRequestedIPAddress() const;
    // Seconds; MessageProcessor clamps the configured duration to 0 to 2147483646 before it comes
    // here.
    void SetIPAddressLeaseTime(int newLeaseTime);
    int GetIPAddressLeaseTime() const;
    void SetMessageType(int newMessageType);
    int GetMessageType() const;
    void SetServerIdentifier(const IPv4Address& newServerIdentifier);
    IPv4Address GetServerIdentifier() const;
    void SetParameterRequestList(const std::vector<unsigned char>& newList);
    void SetParameterRequestList(std::vector<unsigned char>&& newList);
    std::vector<unsigned char> GetParameterRequestList() const;
    void SetMaximumDHCPMessageSize(unsigned short newMaximumDHCPMessageSize);
    unsigned short GetMaximumDHCPMessageSize() const;
    void SetClientIdentifier(const ClientIdentifier& newClientIdentifier);
    ClientIdentifier GetClientIdentifier() const;

    void SetRawOptions(const std::vector<RawOption>& newRawOptions);
    std::vector<RawOption>& GetRawOptions();
    const std::vector<RawOption>& GetRawOptions() const;

private:
    void MarkSet(unsigned char code);
    void RequirePresent(unsigned char code) const;

    // Two flags per code: an additional option can set present alone, and HasValue needs both, so
    // a typed field below carries a given value only when its two bits are set.
    std::bitset<256> present;
    std::bitset<256> hasValue;
    int messageType;
    IPv4Address requestedIPAddress;
    ClientIdentifier clientIdentifier;
    std::vector<unsigned char> parameterRequestList;
    unsigned short maximumDHCPMessageSize;
    IPv4Address serverIdentifier;
    std::string hostName;
    int leaseTime;
    unsigned char subnetMask;
    IPv4Address dnsAddress1;
    IPv4Address dnsAddress2;
    IPv4Address router;
    IPv4Address broadcastAddress;
    std::vector<RawOption> rawOptions;
};
