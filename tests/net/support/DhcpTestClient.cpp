/*
 * Builds, sends, receives and parses DHCP messages as a client does, over one UDP socket tied to
 * an interface. An outgoing packet goes from Make and Add through Encode to port 67; an incoming
 * datagram goes from Receive, which also recovers its destination address, through Decode in
 * ReceivePacket. A timeout gives an empty result, while a failed socket call throws
 * std::runtime_error. The socket keeps the network namespace the thread was in when the
 * constructor ran, so construction has to happen there, but later calls need not.
 */
#include "DhcpTestClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
const std::uint8_t magicCookie[4] = {99, 130, 83, 99};
// Offset of the magic cookie: 4 single bytes, 4 of xid, 4 of secs and flags, 16 of addresses, then
// 16 + 64 + 128 for chaddr, sname and file.
constexpr std::size_t headerSize = 236;

// Most significant byte first, whatever the host's byte order: 0x01020304 is appended as 1, 2, 3,
// 4.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

template <std::size_t N>
void Put(std::vector<std::uint8_t>& out, const std::array<std::uint8_t, N>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Does no bounds check; the caller must know that offset + N lies within the input, as Decode does
// after its size test.
template <std::size_t N>
void Take(const std::vector<std::uint8_t>& in, std::size_t offset, std::array<std::uint8_t, N>& bytes)
{
    std::memcpy(bytes.data(), in.data() + offset, N);
}

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}
}

Octets4 ParseOctets(const std::string& text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        throw std::invalid_argument("not an IPv4 address: " + text);
    Octets4 octets;
    std::memcpy(octets.data(), &address.s_addr, 4);
    return octets;
}

std::string OctetsToString(const Octets4& octets)
{
    return std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." + std::to_string(octets[2]) + "." +
           std::to_string(octets[3]);
}

DhcpPacket DhcpPacket::Make(std::uint8_t messageType, std::uint32_t xid, const MacAddress& mac)
{
    DhcpPacket packet;
    packet.xid = xid;
    // The MAC fills the first 6 of the 16 bytes, matching the default hlen of 6; the other ten
    // stay zero.
    std::copy(mac.begin(), mac.end(), packet.chaddr.begin());
    packet.Add(53, std::vector<std::uint8_t>{messageType});
    return packet;
}

// The fields must go out in exactly this order and width, since Decode reads them back from fixed
// offsets.
std::vector<std::uint8_t> DhcpPacket::Encode() const
{
    std::vector<std::uint8_t> out{op, htype, hlen, hops};
    PutU32(out, xid);
    out.push_back(static_cast<std::uint8_t>(secs >> 8));
    out.push_back(static_cast<std::uint8_t>(secs));
    out.push_back(static_cast<std::uint8_t>(flags >> 8));
    out.push_back(static_cast<std::uint8_t>(flags));
    Put(out, ciaddr);
    Put(out, yiaddr);
    Put(out, siaddr);
    Put(out, giaddr);
    Put(out, chaddr);
    Put(out, sname);
    Put(out, file);
    out.insert(out.end(), magicCookie, magicCookie + 4);
    for (const DhcpOption& option : options)
    {
        out.push_back(option.code);
        // The length field is one byte, so it can describe at most 255 bytes of data.
        out.push_back(static_cast<std::uint8_t>(option.data.size()));
        out.insert(out.end(), option.data.begin(), option.data.end());
    }
    out.push_back(255);
    return out;
}

std::optional<DhcpPacket> DhcpPacket::Decode(const std::vector<std::uint8_t>& in)
{
    // At least 240 bytes are needed. The size test comes first so that memcmp and the fixed
    // offsets below stay inside the input.
    if (in.size() < headerSize + 4 || std::memcmp(in.data() + headerSize, magicCookie, 4) != 0)
        return std::nullopt;
    DhcpPacket packet;
    packet.op = in[0];
    packet.htype = in[1];
    packet.hlen = in[2];
    packet.hops = in[3];
    // Widened before shifting: as a plain int, a first byte of 128 or more would be shifted into
    // the sign bit.
    packet.xid = (std::uint32_t{in[4]} << 24) | (std::uint32_t{in[5]} << 16) | (std::uint32_t{in[6]} << 8) | in[7];
    packet.secs = static_cast<std::uint16_t>((in[8] << 8) | in[9]);
    packet.flags = static_cast<std::uint16_t>((in[10] << 8) | in[11]);
    Take(in, 12, packet.ciaddr);
    Take(in, 16, packet.yiaddr);
    Take(in, 20, packet.siaddr);
    Take(in, 24, packet.giaddr);
    Take(in, 28, packet.chaddr);
    Take(in, 44, packet.sname);
    Take(in, 108, packet.file);
    for (std::size_t p = headerSize + 4; p < in.size();)
    {
        const std::uint8_t code = in[p];
        // Whatever follows End is ignored, so a reply padded to a minimum length still decodes.
        if (code == 255)
            return packet;
        // Pad is a lone byte without a length, so it must be skipped before a length is read.
        if (code == 0)
        {
            ++p;
            continue;
        }
        // The first test guards the read of the length byte, the second the data. With p = 240 and
        // a length of 4, the data takes bytes 242 to 245, so the input needs 246 bytes.
        if (p + 1 >= in.size() || p + 2 + in[p + 1] > in.size())
            return std::nullopt;
        packet.options.push_back({code, std::vector<std::uint8_t>(in.begin() + p + 2, in.begin() + p + 2 + in[p + 1])});
        p += 2 + in[p + 1];
    }
    return std::nullopt; // no End
}

// Returns the packet itself so that calls can be chained; a repeated code is appended as a second
// option, not merged.
DhcpPacket& DhcpPacket::Add(std::uint8_t code, std::vector<std::uint8_t> data)
{
    options.push_back({code, std::move(data)});
    return *this;
}

DhcpPacket& DhcpPacket::AddAddress(std::uint8_t code, const std::string& address)
{
    const Octets4 octets = ParseOctets(address);
    return Add(code, std::vector<std::uint8_t>(octets.begin(), octets.end()));
}

// Gives the first option with this code. The pointer leads into the options vector, so a later Add
// may invalidate it.
const DhcpOption* DhcpPacket::Find(std::uint8_t code) const
{
    for (const DhcpOption& option : options)
    {
        if (option.code == code)
            return &option;
    }
    return nullptr;
}

// An absent option and one of zero length look the same here; Find tells them apart.
std::vector<std::uint8_t> DhcpPacket::Data(std::uint8_t code) const
{
    const DhcpOption* option = Find(code);
    return option != nullptr ? option->data : std::vector<std::uint8_t>{};
}

// An option 53 whose data is not exactly one byte also counts as no type.
std::uint8_t DhcpPacket::Type() const
{
    const std::vector<std::uint8_t> data = Data(53);
    return data.size() == 1 ? data[0] : 0;
}

// Keeps wire order and duplicates, so a test can check the order of options as well as their
// presence.
std::vector<std::uint8_t> DhcpPacket::Codes() const
{
    std::vector<std::uint8_t> codes;
    for (const DhcpOption& option : options)
        codes.push_back(option.code);
    return codes;
}

DhcpTestClient::DhcpTestClient(const std::string& interfaceName)
    : fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP))
{
    if (fd < 0)
        Fail("socket");
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(68);
    // The local address stays unspecified, so broadcasts arrive as well as unicasts. IP_PKTINFO
    // makes the kernel attach the destination address that Receive reads.
    if (setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, interfaceName.c_str(), interfaceName.size()) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
    {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        close(fd);
        Fail("client socket on " + interfaceName);
    }
}

DhcpTestClient::~DhcpTestClient()
{
    close(fd);
}

void DhcpTestClient::SetReceiveBufferSize(int bytes)
{
    // The FORCE variant may exceed the system-wide limit to which SO_RCVBUF would be capped.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        Fail("receive buffer size");
}

// Sends the bytes as they are, without checking that they form a DHCP message, so malformed input
// can be sent too.
void DhcpTestClient::SendBytes(const std::vector<std::uint8_t>& bytes, const std::string& destination)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(67);
    const Octets4 address = ParseOctets(destination);
    std::memcpy(&to.sin_addr.s_addr, address.data(), 4);
    const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (sent != static_cast<ssize_t>(bytes.size()))
        Fail("sendto " + destination);
}

void DhcpTestClient::Send(const DhcpPacket& packet, const std::string& destination)
{
    SendBytes(packet.Encode(), destination);
}

std::optional<ReceivedDatagram> DhcpTestClient::Receive(int timeoutMilliseconds)
{
    // Fixed once, so that a poll interrupted by a signal resumes with the time left rather than
    // the full timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd, POLLIN, 0};
        // A negative timeout would make poll wait forever, hence the 0; with 0 it still reports a
        // datagram that is already queued.
        const int ready = poll(&waiting, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            Fail("poll");
        if (ready == 0)
            return std::nullopt;

        ReceivedDatagram datagram;
        // Larger than any UDP payload over IPv4, so a datagram is never cut short.
        std::uint8_t bytes[65536];
        sockaddr_in from{};
        iovec buffer{bytes, sizeof bytes};
        // The CMSG macros treat this buffer as cmsghdr structures, so it needs their alignment.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &buffer;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t length = recvmsg(fd, &message, 0);
        if (length < 0)
            Fail("recvmsg");
        datagram.bytes.assign(bytes, bytes + length);
        char text[INET_ADDRSTRLEN];
        datagram.source = inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        datagram.sourcePort = ntohs(from.sin_port);
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header))
        {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO)
            {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(header), sizeof info);
                datagram.destination = inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text);
            }
        }
        return datagram;
    }
}

// Datagrams that do not decode are dropped, and the wait for the next one uses what is left of the
// same deadline. The datagram argument is written only when a packet is returned.
std::optional<DhcpPacket> DhcpTestClient::ReceivePacket(int timeoutMilliseconds, ReceivedDatagram* datagram)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        std::optional<ReceivedDatagram> received = Receive(std::max<int>(0, static_cast<int>(left.count())));
        if (!received)
            return std::nullopt;
        if (std::optional<DhcpPacket> packet = DhcpPacket::Decode(received->bytes))
        {
            if (datagram != nullptr)
                *datagram = *received;
            return packet;
        }
    }
}
