/*
 * Keeps the options of a DHCP message as typed values and as a list of raw options. Two flag
 * arrays indexed by option code, present and hasValue, tell which options are there. Typed setters
 * store a value and mark their code through MarkSet, except SetDNSAddress2, which builds on the
 * first address; typed getters go through RequirePresent and raise ErrorOptionNotPresent for an
 * unmarked code. SetRawOptions works on the same present flags but leaves hasValue off for its
 * codes.
 */
#include "MessageOptions.h"

#include "AppException.h"
#include "Assert.h"

#include <utility>

MessageOptions::MessageOptions()
    : messageType(0), maximumDHCPMessageSize(0), leaseTime(0), subnetMask(0)
{
}

// Pad and End count as typed too, although no setter or getter here keeps a value for them.
bool MessageOptions::IsTypedOption(unsigned char code)
{
    switch (code)
    {
    case OptionPad:
    case OptionSubnetMask:
    case OptionRouter:
    case OptionDomainNameServer:
    case OptionHostName:
    case OptionBroadcastAddress:
    case OptionRequestedIPAddress:
    case OptionIPAddressLeaseTime:
    case OptionMessageType:
    case OptionServerIdentifier:
    case OptionParameterRequestList:
    case OptionMaximumDHCPMessageSize:
    case OptionClientIdentifier:
    case OptionEnd:
        return true;
    default:
        return false;
    }
}

void MessageOptions::RemoveOption(unsigned char code)
{
    present[code] = false;
    hasValue[code] = false;
    // Other options keep their old value behind the cleared flag, but the DNS setters test the
    // stored addresses. Without this reset a second address would be accepted after a removal with
    // no new first one.
    if (code == OptionDomainNameServer)
        dnsAddress1 = dnsAddress2 = IPv4Address();
}

void MessageOptions::MarkSet(unsigned char code)
{
    present[code] = true;
    hasValue[code] = true;
}

void MessageOptions::RequirePresent(unsigned char code) const
{
    if (!present[code])
        throw AppException(ErrorOptionNotPresent);
}

void MessageOptions::SetSubnetMask(unsigned char newMask)
{
    // The range fits a count of leading one bits, not a dotted mask: 24 stands for 255.255.255.0.
    ZORVIK_ASSERT(newMask >= 1 && newMask <= 32);
    subnetMask = newMask;
    MarkSet(OptionSubnetMask);
}

unsigned char MessageOptions::GetSubnetMask() const
{
    RequirePresent(OptionSubnetMask);
    return subnetMask;
}

void MessageOptions::SetRouter(const IPv4Address& newRouter)
{
    router = newRouter;
    MarkSet(OptionRouter);
}

IPv4Address MessageOptions::GetRouter() const
{
    RequirePresent(OptionRouter);
    return router;
}

void MessageOptions::SetDNSAddress1(const IPv4Address& newAddress)
{
    // A second address may not stand without a first. To clear both, the second has to be set to
    // zero before the first.
    ZORVIK_ASSERT(!newAddress.IsZero() || dnsAddress2.IsZero());
    dnsAddress1 = newAddress;
    MarkSet(OptionDomainNameServer);
}

void MessageOptions::SetDNSAddress2(const IPv4Address& newAddress)
{
    // A non-zero first address means that SetDNSAddress1 has already marked the option, so no
    // MarkSet is needed here.
    ZORVIK_ASSERT(!dnsAddress1.IsZero());
    dnsAddress2 = newAddress;
}

IPv4Address MessageOptions::GetDNSAddress1() const
{
    RequirePresent(OptionDomainNameServer);
    return dnsAddress1;
}

IPv4Address MessageOptions::GetDNSAddress2() const
{
    // Both addresses share one option code, so this does not raise when only the first was set;
    // callers have to test the result for zero.
    RequirePresent(OptionDomainNameServer);
    return dnsAddress2;
}

void MessageOptions::SetHostName(const std::string& newHostName)
{
    hostName = newHostName;
    MarkSet(OptionHostName);
}

std::string MessageOptions::GetHostName() const
{
    RequirePresent(OptionHostName);
    return hostName;
}

void MessageOptions::SetBroadcastAddress(const IPv4Address& newAddress)
{
    broadcastAddress = newAddress;
    MarkSet(OptionBroadcastAddress);
}

IPv4Address MessageOptions::GetBroadcastAddress() const
{
    RequirePresent(OptionBroadcastAddress);
    return broadcastAddress;
}

void MessageOptions::SetRequestedIPAddress(const IPv4Address& newAddress)
{
    requestedIPAddress = newAddress;
    MarkSet(OptionRequestedIPAddress);
}

IPv4Address MessageOptions::GetRequestedIPAddress() const
{
    RequirePresent(OptionRequestedIPAddress);
    return requestedIPAddress;
}

void MessageOptions::SetIPAddressLeaseTime(int newLeaseTime)
{
    leaseTime = newLeaseTime;
    MarkSet(OptionIPAddressLeaseTime);
}

int MessageOptions::GetIPAddressLeaseTime() const
{
    RequirePresent(OptionIPAddressLeaseTime);
    return leaseTime;
}

void MessageOptions::SetMessageType(int newMessageType)
{
    // The 0 set by the constructor lies outside this range and means no type yet; GetMessageType
    // raises instead of returning it.
    ZORVIK_ASSERT(newMessageType >= DHCPDISCOVER && newMessageType <= DHCPINFORM);
    messageType = newMessageType;
    MarkSet(OptionMessageType);
}

int MessageOptions::GetMessageType() const
{
    RequirePresent(OptionMessageType);
    return messageType;
}

void MessageOptions::SetServerIdentifier(const IPv4Address& newServerIdentifier)
{
    serverIdentifier = newServerIdentifier;
    MarkSet(OptionServerIdentifier);
}

IPv4Address MessageOptions::GetServerIdentifier() const
{
    RequirePresent(OptionServerIdentifier);
    return serverIdentifier;
}

void MessageOptions::SetParameterRequestList(const std::vector<unsigned char>& newList)
{
    parameterRequestList = newList;
    MarkSet(OptionParameterRequestList);
}

// Takes over the caller's vector without copying its elements; the caller should not rely on its
// content afterwards.
void MessageOptions::SetParameterRequestList(std::vector<unsigned char>&& newList)
{
    parameterRequestList = std::move(newList);
    MarkSet(OptionParameterRequestList);
}

std::vector<unsigned char> MessageOptions::GetParameterRequestList() const
{
    RequirePresent(OptionParameterRequestList);
    return parameterRequestList;
}

void MessageOptions::SetMaximumDHCPMessageSize(unsigned short newMaximumDHCPMessageSize)
{
    // 576 is the smallest value DHCP allows for this option, so a value taken from a message has
    // to be checked before it is passed in.
    ZORVIK_ASSERT(newMaximumDHCPMessageSize >= 576);
    maximumDHCPMessageSize = newMaximumDHCPMessageSize;
    MarkSet(OptionMaximumDHCPMessageSize);
}

unsigned short MessageOptions::GetMaximumDHCPMessageSize() const
{
    RequirePresent(OptionMaximumDHCPMessageSize);
    return maximumDHCPMessageSize;
}

void MessageOptions::SetClientIdentifier(const ClientIdentifier& newClientIdentifier)
{
    clientIdentifier = newClientIdentifier;
    MarkSet(OptionClientIdentifier);
}

ClientIdentifier MessageOptions::GetClientIdentifier() const
{
    RequirePresent(OptionClientIdentifier);
    return clientIdentifier;
}

// The old codes are cleared before the new ones are marked, so a code in both lists stays present:
// going from 43 and 60 to 60 alone turns 43 off and leaves 60 on. The list is replaced last
// because the first loop still reads the old one.
void MessageOptions::SetRawOptions(const std::vector<RawOption>& newRawOptions)
{
    for (const RawOption& option : rawOptions)
        present[option.GetCode()] = hasValue[option.GetCode()] = false;
    for (const RawOption& option : newRawOptions)
        present[option.GetCode()] = true;
    rawOptions = newRawOptions;
}

// Changes made through this reference do not touch the present flags; adding or removing codes has
// to go through SetRawOptions to keep the two in step.
std::vector<RawOption>& MessageOptions::GetRawOptions()
{
    return rawOptions;
}

const std::vector<RawOption>& MessageOptions::GetRawOptions() const
{
    return rawOptions;
}
