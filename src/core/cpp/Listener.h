#pragma once

#include "IPv4Address.h"
#include "platform/UdpSocket.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class MessageProcessor;
class RawMessage;
class Settings;

// The server's network end: finds the machine's IPv4 addresses, chooses the one to listen on,
// receives every datagram on UDP port 67 of it on a thread of its own, hands it to the message
// processing and sends the replies to port 68 from the same socket.
class Listener
{
public:
    static constexpr unsigned short SERVER_PORT = 67;
    static constexpr unsigned short CLIENT_PORT = 68;
    // The largest UDP payload over IPv4: 65535 - 20 - 8.
    static constexpr std::size_t RECEIVE_BUFFER_SIZE = 65507;

    // Gathers the local addresses and takes the listening address; raises 11 or 13.
    Listener(MessageProcessor* messageProcessor, Settings* settings);
    virtual ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    IPv4Address GetListeningAddress() const;
    // The machine's non-loopback addresses, owned by the listener.
    std::vector<IPv4Address>* GetAvailableListeningAddresses();
    bool IsPreferredAddressAvailable() const;

    // Chooses the listening address again, binds the socket and starts the receive thread.
    // Raises 2, 12 or 13 and leaves nothing open then.
    void StartListening();
    // Wakes and joins the receive thread, then closes the socket. A datagram being handled is
    // handled to its end first.
    void StopListening();

    // Raise 15 when sending fails, 14 when fewer bytes went out.
    void SendBroadcast(RawMessage* message);
    void SendTo(RawMessage* message, const IPv4Address& address);

private:
    void CloseSocket();
    void StartThread();
    void WaitForThread();
    RawMessage* Receive();
    void Send(RawMessage* message, const IPv4Address& destination);
    void SetListeningAddress(const IPv4Address& address);
    void DetermineListeningAddress();
    void DetermineAvailableListeningAddresses();
    std::string GetListeningInterfaceName() const;
    static void ThreadProc(Listener* listener) noexcept;

    std::atomic<bool> listening;
    MessageProcessor* messageProcessor;
    Settings* settings;
    IPv4Address listeningAddress;
    bool listeningAddressSet;
    unsigned char receiveBuffer[RECEIVE_BUFFER_SIZE];
    std::unique_ptr<std::vector<IPv4Address> > availableListeningAddresses;
    // The interface that holds each of availableListeningAddresses, at the same index.
    std::vector<std::string> availableInterfaceNames;
    UdpSocket listeningSocket;
    std::thread listeningThread;
};
