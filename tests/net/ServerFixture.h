#pragma once

#include "DHCPServer.h"
#include "DhcpTestClient.h"
#include "NetNamespace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A lease record as the leases file stores it.
struct StoredLease
{
    std::int64_t startTime;
    std::int64_t duration;
    std::uint32_t hardwareType;
    std::vector<std::uint8_t> hardwareAddress;
    std::string address;
};

// The leases of a leases file, read here on their own; fails the test when the file is damaged.
std::vector<StoredLease> ReadLeasesFile(const std::string& fileName);

MacAddress Mac(std::uint8_t last);

// The reply header a server owes to request: op 2, the client's hardware address, xid,
// broadcast bit and relay address, the given ciaddr and yiaddr, everything else zero.
DhcpPacket ExpectedReply(const DhcpPacket& request, const std::string& ciaddr, const std::string& yiaddr);

// A DHCPServer in the server namespace with its own data and TEMP folders, serving the pool
// 10.77.0.10 to 10.77.0.12 of 10.77.0.0/16 from 10.77.0.1, and a test client in the client
// namespace. Skips unless run as root.
class ServerFixture : public ::testing::Test
{
public:
    static constexpr const char* serverAddress = "10.77.0.1";

protected:

    void SetUp() override;
    void TearDown() override;

    void StartServer();
    void StopServer();
    // A server built in the server's namespace, as the program builds it at its start.
    std::unique_ptr<DHCPServer> NewServer() const;
    // Deletes the server and builds a new one that reads the settings file, as the program does
    // when it starts again; the new one has the leases file of the listening address loaded.
    void RestartProgram();
    // The leases file of the listening address.
    std::string LeasesFileName() const;
    // Gives the client end an address, so that unicast replies reach it.
    void AddClientAddress(const std::string& address);

    std::uint32_t NextXid() { return ++lastXid; }
    // Sends the packet and waits for the reply with its xid; nullopt when none came.
    std::optional<DhcpPacket> Exchange(const DhcpPacket& request, const std::string& destination = "255.255.255.255",
                                       ReceivedDatagram* datagram = nullptr);
    // Waits for the next reply with this xid.
    std::optional<DhcpPacket> ReceiveReply(std::uint32_t xid, ReceivedDatagram* datagram = nullptr);
    // True when the server had no reply for xid by the time it answered a later probe.
    bool NoReplyTo(std::uint32_t xid);
    // DISCOVER, OFFER, REQUEST, ACK; returns the address acknowledged.
    std::string ObtainLease(const MacAddress& mac);
    // The log lines recorded so far, each without its time stamp.
    std::vector<std::string> LogLines() const;

    std::unique_ptr<NetNamespacePair> network;
    std::unique_ptr<DHCPServer> server;
    std::unique_ptr<DhcpTestClient> client;
    std::string folder;
    std::string tempFolder;

private:
    std::string originalDirectory;
    std::optional<std::string> originalTemp;
    std::uint32_t lastXid = 0x5a000000;
};
