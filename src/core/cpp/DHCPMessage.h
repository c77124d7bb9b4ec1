#pragma once

#include "ClientIdentifier.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "MessageOptions.h"
#include "RawMessage.h"

#include <cstdint>
#include <string>
#include <vector>

// One BOOTP/DHCP message: the fixed header, the magic cookie and the options.
class DHCPMessage
{
public:
    // The largest UDP payload; a written reply never exceeds it.
    static constexpr std::size_t MAX_MESSAGE_SIZE = 65507;
    static constexpr std::size_t HEADER_SIZE = 240;
    // What every client accepts when it names no maximum: 576 bytes with the IP and UDP headers.
    static constexpr std::size_t DEFAULT_ACCEPTED_SIZE = 576;
    static constexpr std::size_t IP_UDP_HEADERS_SIZE = 28;

    // An empty message for a reply.
    DHCPMessage();
    // Reads the datagram; raises 19, 4 or 6 when it is malformed.
    explicit DHCPMessage(RawMessage* rawMessage);

    int GetOp() const;
    void SetOp(int newOp);
    unsigned char GetHops() const;
    void SetHops(unsigned char newHops);
    int GetTransactionID() const;
    void SetTransactionID(int newTransactionID);
    std::uint16_t GetSecs() const;
    void SetSecs(std::uint16_t newSecs);
    bool GetBroadcastFlag() const;
    void SetBroadcastFlag(bool newBroadcastFlag);
    IPv4Address GetClientIPAddress() const;
    void SetClientIPAddress(const IPv4Address& newAddress);
    IPv4Address GetYourIPAddress() const;
    void SetYourIPAddress(const IPv4Address& newAddress);
    IPv4Address GetServerIPAddress() const;
    void SetServerIPAddress(const IPv4Address& newAddress);
    IPv4Address GetGatewayIPAddress() const;
    void SetGatewayIPAddress(const IPv4Address& newAddress);
    HardwareAddress GetClientHardwareAddress() const;
    void SetClientHardwareAddress(const HardwareAddress& newAddress);
    std::string GetServerName() const;
    // Precondition: shorter than 64 characters.
    void SetServerName(const std::string& newServerName);
    std::string GetBootFileName() const;
    // Precondition: shorter than 128 characters.
    void SetBootFileName(const std::string& newBootFileName);

    MessageOptions& Options();
    const MessageOptions& Options() const;

    // Option 61 when present, else the identifier made from the client hardware address.
    ClientIdentifier GetClientIdentifier() const;

    // The largest reply the sender accepts, without the IP and UDP headers: from its option 57,
    // else from DEFAULT_ACCEPTED_SIZE.
    std::size_t GetMaximumReplySize() const;

    // The message's bytes, the requested options first in the list's order (each code once),
    // then every other present option by ascending code, then End. Codes that are not present
    // are removed from the list. At most maximumSize bytes: options that do not fit are left
    // out, but room for 53, 54, 51 and End is always kept. The caller deletes the result.
    RawMessage* ToRawMessage(std::vector<unsigned char>& parameterRequestList,
                             std::size_t maximumSize = MAX_MESSAGE_SIZE) const;
    RawMessage* ToRawMessage(std::size_t maximumSize = MAX_MESSAGE_SIZE) const;

private:
    void Parse(const unsigned char* data, std::size_t length);
    void ParseOptions(const unsigned char* data, std::size_t length);

    int op;
    unsigned char hops;
    int transactionID;
    std::uint16_t secs;
    bool broadcastFlag;
    IPv4Address clientIPAddress;
    IPv4Address yourIPAddress;
    IPv4Address serverIPAddress;
    IPv4Address gatewayIPAddress;
    HardwareAddress clientHardwareAddress;
    std::string serverName;
    std::string bootFileName;
    MessageOptions options;
};
