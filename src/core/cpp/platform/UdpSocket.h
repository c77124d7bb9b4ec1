#pragma once

#include "IPv4Address.h"

#include <atomic>
#include <cstddef>
#include <string>

// The listener's UDP socket on Linux. It is bound to 0.0.0.0 and one port but tied to one
// interface, so it also sees the datagrams that clients without an address send to
// 255.255.255.255; it may broadcast, and it sends from a given local address. A Receive blocked
// on one thread returns once another thread calls Wake.
class UdpSocket
{
public:
    enum class ReceiveResult
    {
        Datagram,
        Woken,
        Failed
    };

    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // False, with nothing left open, when the socket cannot be made or bound (the port is held
    // by another program, or the privilege to bind it is missing).
    bool Open(const std::string& interfaceName, unsigned short port);
    void Close();

    // Waits for one datagram of up to size bytes. Interruptions and transient errors are
    // retried; Failed is a lasting error.
    ReceiveResult Receive(unsigned char* buffer, std::size_t size, std::size_t& length);
    // Makes the current and every later Receive return Woken, until the socket is closed.
    void Wake();

    // The number of bytes sent, or -1.
    long SendTo(const unsigned char* data, std::size_t length, const IPv4Address& source,
                const IPv4Address& destination, unsigned short port);

private:
    int socketDescriptor;
    unsigned int interfaceIndex;
    std::atomic<bool> woken;
};
