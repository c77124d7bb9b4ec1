/*
 * Picks one of the machine's IPv4 addresses, binds a UDP socket for it and hands the datagrams
 * that arrive to the message processor on a separate thread. The constructor gathers the usable
 * addresses once and makes a first choice; StartListening chooses again from the same list, opens
 * the socket and starts ThreadProc. The atomic flag listening is shared by both threads: whichever
 * one turns it from true to false closes the socket, so a stop and a receive error cannot both do
 * it.
 */
#include "Listener.h"

#include "AppException.h"
#include "Assert.h"
#include "DHCPMessage.h"
#include "MessageProcessor.h"
#include "RawMessage.h"
#include "Settings.h"

#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <system_error>

namespace
{

bool IsLoopback(const IPv4Address& address)
{
    return address[0] == 127;
}

// An address with a label ("eth0:1") lies on the device named before the colon.
std::string DeviceName(const char* interfaceName)
{
    const std::string name(interfaceName);
    // Without a colon find returns npos and substr keeps the whole name: "eth0:1" becomes "eth0",
    // "eth0" stays as it is.
    return name.substr(0, name.find(':'));
}
}

Listener::Listener(MessageProcessor* messageProcessor, Settings* settings)
    : listening(false),
      messageProcessor(messageProcessor),
      settings(settings),
      listeningAddressSet(false),
      receiveBuffer()
{
    ZORVIK_ASSERT(messageProcessor != nullptr);
    ZORVIK_ASSERT(settings != nullptr);
    DetermineAvailableListeningAddresses();
    try
    {
        DetermineListeningAddress();
    }
    catch (const AppException& exception)
    {
        // Only ErrorFileNotExists is let pass, so the listener still gets constructed;
        // StartListening repeats the choice and does not hold that code back from its caller.
        if (exception.GetCode() != ErrorFileNotExists)
            throw AppException(exception.GetCode());
    }
}

Listener::~Listener()
{
    // After a receive error the flag is already off, yet the finished thread still has to be
    // joined: destroying a joinable std::thread terminates the program.
    if (listening || listeningThread.joinable())
        StopListening();
}

IPv4Address Listener::GetListeningAddress() const
{
    return listeningAddress;
}

std::vector<IPv4Address>* Listener::GetAvailableListeningAddresses()
{
    return availableListeningAddresses.get();
}

bool Listener::IsPreferredAddressAvailable() const
{
    const IPv4Address preferred = settings->GetPreferredListeningAddress();
    for (const IPv4Address& address : *availableListeningAddresses)
    {
        if (address == preferred)
            return true;
    }
    return false;
}

void Listener::StartListening()
{
    ZORVIK_ASSERT(!listening && !listeningThread.joinable());
    DetermineListeningAddress();
    if (!listeningSocket.Open(GetListeningInterfaceName(), SERVER_PORT))
        throw AppException(ErrorCannotBind);
    // Must be set before the thread starts, because ThreadProc tests the flag first and would
    // return at once.
    listening = true;
    StartThread();
}

void Listener::StopListening()
{
    // Whoever turns the flag off closes the socket: here, or the receive thread after an error.
    if (listening.exchange(false))
    {
        // The order matters: the wake-up gets the thread out of its receive, the join waits until
        // it no longer uses the socket, and only then is the socket closed.
        listeningSocket.Wake();
        WaitForThread();
        CloseSocket();
    }
    else
    {
        WaitForThread();
    }
}

void Listener::SendBroadcast(RawMessage* message)
{
    Send(message, IPv4Address(255, 255, 255, 255));
}

void Listener::SendTo(RawMessage* message, const IPv4Address& address)
{
    Send(message, address);
}

void Listener::CloseSocket()
{
    listeningSocket.Close();
}

void Listener::StartThread()
{
    try
    {
        listeningThread = std::thread(ThreadProc, this);
    }
    catch (const std::system_error&)
    {
        // Undoes what StartListening did before this call, so a failed start leaves the flag off
        // and the socket closed, and a new start is possible.
        listening = false;
        CloseSocket();
        throw AppException(ErrorCannotBind);
    }
}

void Listener::WaitForThread()
{
    if (listeningThread.joinable())
        listeningThread.join();
}

RawMessage* Listener::Receive()
{
    std::size_t length = 0;
    if (listeningSocket.Receive(receiveBuffer, sizeof receiveBuffer, length) != UdpSocket::ReceiveResult::Datagram)
        throw AppException(ErrorReceive);
    // The caller owns the returned message; ThreadProc puts it into a unique_ptr at once.
    return new RawMessage(receiveBuffer, static_cast<int>(length));
}

void Listener::Send(RawMessage* message, const IPv4Address& destination)
{
    const long sent = listeningSocket.SendTo(message->GetData(), static_cast<std::size_t>(message->GetLength()),
                                             listeningAddress, destination, CLIENT_PORT);
    if (sent < 0)
        throw AppException(ErrorSend);
    if (sent < message->GetLength())
        throw AppException(ErrorPartlySent);
}

void Listener::SetListeningAddress(const IPv4Address& address)
{
    if (address.IsZero() || IsLoopback(address))
        throw AppException(ErrorInvalidListeningAddress);
    listeningAddress = address;
    listeningAddressSet = true;
}

void Listener::DetermineListeningAddress()
{
    if (IsPreferredAddressAvailable())
        SetListeningAddress(settings->GetPreferredListeningAddress());
    if (!listeningAddressSet)
    {
        if (availableListeningAddresses->empty())
            throw AppException(ErrorNoListeningAddress);
        listeningAddress = availableListeningAddresses->front();
    }
    settings->SetPreferredListeningAddress(listeningAddress);
}

void Listener::DetermineAvailableListeningAddresses()
{
    ZORVIK_ASSERT(availableListeningAddresses == nullptr);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        throw AppException(ErrorLocalAddresses);
    availableListeningAddresses = std::make_unique<std::vector<IPv4Address> >();
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next)
    {
        // An entry may have no address at all, so the null test has to come before the family is
        // read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        unsigned char octets[4];
        std::memcpy(octets, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr, sizeof octets);
        const IPv4Address address(octets[0], octets[1], octets[2], octets[3]);
        if (IsLoopback(address))
            continue;
        // Both lists grow together, after the same filters; GetListeningInterfaceName relies on
        // equal indexes.
        availableListeningAddresses->push_back(address);
        availableInterfaceNames.push_back(DeviceName(entry->ifa_name));
    }
    freeifaddrs(interfaces);
}

std::string Listener::GetListeningInterfaceName() const
{
    for (std::size_t i = 0; i < availableListeningAddresses->size(); ++i)
    {
        if ((*availableListeningAddresses)[i] == listeningAddress)
            return availableInterfaceNames[i];
    }
    return std::string();
}

void Listener::ThreadProc(Listener* listener) noexcept
{
    while (listener->listening)
    {
        try
        {
            // Freed at the end of each turn, also when parsing or processing throws. The
            // DHCPMessage is declared after it and so is destroyed first, while the raw message
            // still exists.
            std::unique_ptr<RawMessage> rawMessage(listener->Receive());
            DHCPMessage message(rawMessage.get());
            listener->messageProcessor->Process(&message);
        }
        catch (const AppException& exception)
        {
            if (exception.GetCode() == ErrorReceive)
            {
                // After a stop the flag is already off; otherwise listening ends here.
                if (listener->listening.exchange(false))
                    listener->CloseSocket();
                return;
            }
        }
        catch (...)
        {
            // Whatever went wrong with one datagram ends its handling only.
        }
    }
}
