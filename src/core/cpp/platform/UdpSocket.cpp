/*
 * Receives and sends IPv4 datagrams through one named interface. Open must succeed before Receive
 * or SendTo is of use; one thread then loops in Receive until another calls Wake. The two meet in
 * the atomic flag woken, which tells a shutdown from an empty datagram. Close clears the flag, so
 * a socket opened again receives again.
 */
#include "platform/UdpSocket.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
in_addr ToInAddr(const IPv4Address& address)
{
    const unsigned char octets[4] = {address[0], address[1], address[2], address[3]};
    in_addr result;
    std::memcpy(&result.s_addr, octets, sizeof octets);
    return result;
}

// Errors after which Receive tries again; another one, such as EBADF, ends it with Failed.
bool IsTransient(int error)
{
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == ENOMEM || error == ENOBUFS ||
           error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH;
}

// The -1 left behind makes a second call do nothing, so a descriptor number that the system has
// since reused is not closed by mistake.
void CloseDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
}
}

UdpSocket::UdpSocket() : socketDescriptor(-1), interfaceIndex(0), woken(false)
{
}

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Open(const std::string& interfaceName, unsigned short port)
{
    // Gives up a socket from an earlier Open, which would otherwise leak, and resets woken.
    Close();
    socketDescriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    interfaceIndex = if_nametoindex(interfaceName.c_str());

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    const int on = 1;
    // No SO_REUSEADDR: a port that another program holds must make the bind fail.
    const bool opened =
        socketDescriptor >= 0 && interfaceIndex != 0 &&
        setsockopt(socketDescriptor, SOL_SOCKET, SO_BINDTODEVICE, interfaceName.c_str(),
                   static_cast<socklen_t>(interfaceName.size())) == 0 &&
        bind(socketDescriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        setsockopt(socketDescriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
    if (!opened)
        Close();
    return opened;
}

void UdpSocket::Close()
{
    CloseDescriptor(socketDescriptor);
    interfaceIndex = 0;
    woken = false;
}

UdpSocket::ReceiveResult UdpSocket::Receive(unsigned char* buffer, std::size_t size, std::size_t& length)
{
    for (;;)
    {
        // Tested on each turn, so a Wake that comes before recv or during a retry is noticed.
        if (woken)
            return ReceiveResult::Woken;
        // After Wake's shutdown, recv no longer blocks: it returns 0 once the queue is empty.
        const ssize_t received = recv(socketDescriptor, buffer, size, 0);
        if (received == 0 && woken)
            return ReceiveResult::Woken;
        // A datagram without content is valid in UDP and is delivered with length 0.
        if (received >= 0)
        {
            length = static_cast<std::size_t>(received);
            return ReceiveResult::Datagram;
        }
        if (!IsTransient(errno))
            return ReceiveResult::Failed;
    }
}

void UdpSocket::Wake()
{
    // Set before the shutdown: in the other order recv could return 0 while the flag is still
    // false, and Receive would report an empty datagram.
    woken = true;
    // On an unconnected UDP socket this reports ENOTCONN, yet it takes effect and wakes recv.
    shutdown(socketDescriptor, SHUT_RD);
}

long UdpSocket::SendTo(const unsigned char* data, std::size_t length, const IPv4Address& source,
                       const IPv4Address& destination, unsigned short port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr = ToInAddr(destination);

    iovec content{const_cast<unsigned char*>(data), length};
    // The buffer is accessed as a cmsghdr and needs its alignment. CMSG_SPACE counts the padding
    // after the data, CMSG_LEN below does not.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &content;
    message.msg_iovlen = 1;
    message.msg_control = control;
    // Must be set before CMSG_FIRSTHDR, which returns null when the length has no room for a
    // header.
    message.msg_controllen = sizeof control;

    // Leave through the listening interface with the listening address as source.
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(interfaceIndex);
    info.ipi_spec_dst = ToInAddr(source);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);

    ssize_t sent;
    do
        sent = sendmsg(socketDescriptor, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return static_cast<long>(sent);
}
