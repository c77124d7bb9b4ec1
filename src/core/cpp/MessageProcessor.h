#pragma once

class AddressManager;
class DHCPMessage;
class IPv4Address;
class Listener;
class LogManager;
class MessageOptions;
class RawMessage;
class Settings;
class TransactionManager;

// The server's DHCP protocol logic: answers a DHCPDISCOVER with a DHCPOFFER, a DHCPREQUEST
// with a DHCPACK, a DHCPNAK or nothing, a DHCPINFORM with a DHCPACK without lease, ends a
// lease on DHCPRELEASE and holds a declined address back on DHCPDECLINE. Messages relayed by a
// relay agent, and those from the all-zero Ethernet address, are not answered. Runs on the
// receive thread only; keeps no state of its own.
class MessageProcessor
{
public:
    MessageProcessor(AddressManager* addressManager, Settings* settings, TransactionManager* transactionManager,
                     LogManager* logManager);
    ~MessageProcessor();
    MessageProcessor(const MessageProcessor&) = delete;
    MessageProcessor& operator=(const MessageProcessor&) = delete;

    void SetListener(Listener* listener);

    // Handles one received message; raises every AppException but 5 (a missing option).
    void Process(DHCPMessage* message);

private:
    void ProcessDiscover(DHCPMessage* message);
    void ProcessRequest(DHCPMessage* message);
    void ProcessRequestSelecting(DHCPMessage* message);
    void ProcessRequestInitReboot(DHCPMessage* message);
    void ProcessRequestRenewing(DHCPMessage* message);
    void CheckRequestedAddress(DHCPMessage* message, const IPv4Address& address);
    void SendACK(DHCPMessage* message, const IPv4Address& yourAddress);
    void SendNAK(DHCPMessage* message);
    void ProcessInform(DHCPMessage* message);
    void ProcessRelease(DHCPMessage* message);
    void ProcessDecline(DHCPMessage* message);
    // The received item of the message's type, if it has one.
    void LogReceived(DHCPMessage* message, bool ignored);

    // What a DHCPOFFER and a DHCPACK tell the client about the subnet.
    void SetConfigurationOptions(MessageOptions& options, bool withLeaseTime) const;
    // The reply's bytes, in the order of the request's parameter request list when it has one.
    static RawMessage* ToRawMessage(DHCPMessage& reply, DHCPMessage* request);
    // To the client's address when it has one, else by broadcast.
    void SendToClient(RawMessage* reply, const IPv4Address& clientAddress);

    AddressManager* addressManager;
    Settings* settings;
    Listener* listener;
    TransactionManager* transactionManager;
    LogManager* logManager;
};
