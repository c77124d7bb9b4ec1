#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Octets4 = std::array<std::uint8_t, 4>;
using MacAddress = std::array<std::uint8_t, 6>;

// Dotted text to four octets; throws std::invalid_argument for anything else.
Octets4 ParseOctets(const std::string& text);
std::string OctetsToString(const Octets4& octets);

struct DhcpOption
{
    std::uint8_t code;
    std::vector<std::uint8_t> data;
};

// A BOOTP/DHCP datagram as the tests see it. Encoded and decoded here on its own, without the
// server's code, so the tests read the server's replies independently of the server.
struct DhcpPacket
{
    std::uint8_t op = 1;
    std::uint8_t htype = 1;
    std::uint8_t hlen = 6;
    std::uint8_t hops = 0;
    std::uint32_t xid = 0;
    std::uint16_t secs = 0;
    std::uint16_t flags = 0;
    Octets4 ciaddr{};
    Octets4 yiaddr{};
    Octets4 siaddr{};
    Octets4 giaddr{};
    std::array<std::uint8_t, 16> chaddr{};
    std::array<std::uint8_t, 64> sname{};
    std::array<std::uint8_t, 128> file{};
    std::vector<DhcpOption> options; // in wire order, without Pad and End

    // A client message of the given type (option 53) from an Ethernet address.
    static DhcpPacket Make(std::uint8_t messageType, std::uint32_t xid, const MacAddress& mac);

    // Header, magic cookie, the options in order, End.
    std::vector<std::uint8_t> Encode() const;
    // Empty when the bytes are not a well-formed message ending with End.
    static std::optional<DhcpPacket> Decode(const std::vector<std::uint8_t>& bytes);

    DhcpPacket& Add(std::uint8_t code, std::vector<std::uint8_t> data);
    DhcpPacket& AddAddress(std::uint8_t code, const std::string& address);
    const DhcpOption* Find(std::uint8_t code) const;
    // Data of the option; empty when absent.
    std::vector<std::uint8_t> Data(std::uint8_t code) const;
    // The message type, 0 when option 53 is missing.
    std::uint8_t Type() const;
    std::vector<std::uint8_t> Codes() const;
};

struct ReceivedDatagram
{
    std::vector<std::uint8_t> bytes;
    std::string source;      // the sender's address
    std::uint16_t sourcePort;
    std::string destination; // the destination address in the IP header
};

// A DHCP client socket: UDP port 68 on one interface, allowed to broadcast. Make it while the
// thread is inside the client's namespace (ScopedNetNamespace).
class DhcpTestClient
{
public:
    explicit DhcpTestClient(const std::string& interfaceName);
    ~DhcpTestClient();
    DhcpTestClient(const DhcpTestClient&) = delete;
    DhcpTestClient& operator=(const DhcpTestClient&) = delete;

    // Room for a burst of replies while the reading thread is busy; needs root.
    void SetReceiveBufferSize(int bytes);

    void SendBytes(const std::vector<std::uint8_t>& bytes, const std::string& destination = "255.255.255.255");
    void Send(const DhcpPacket& packet, const std::string& destination = "255.255.255.255");
    // The next datagram, or nothing after timeoutMilliseconds.
    std::optional<ReceivedDatagram> Receive(int timeoutMilliseconds);
    // The next datagram that decodes as a DHCP message, or nothing.
    std::optional<DhcpPacket> ReceivePacket(int timeoutMilliseconds, ReceivedDatagram* datagram = nullptr);

private:
    int fd;
};
