#include "ServerFixture.h"

#include "AddressManager.h"
#include "IPv4Address.h"
#include "LogItem.h"
#include "LogManager.h"
#include "RawOption.h"
#include "Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{
// Generous: only a failing test waits it out.
constexpr int replyTimeoutMilliseconds = 5000;

// Works from the highest byte down: 10 0E 00 00 becomes 0x0E10, which is 3600. A field that runs
// past the end makes at() throw.
std::uint64_t LittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size)
{
    std::uint64_t value = 0;
    // Testing before the decrement lets the unsigned index handle 0 and stop without wrapping.
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | bytes.at(offset + i);
    return value;
}

// Splits length-prefixed items (4-byte little-endian counts).
std::vector<std::vector<std::uint8_t>> SplitGroup(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::vector<std::uint8_t>> items;
    for (std::size_t p = 0; p < bytes.size();)
    {
        const std::size_t length = LittleEndian(bytes, p, 4);
        EXPECT_LE(p + 4 + length, bytes.size()) << "item runs past the end";
        // EXPECT_LE does not leave the function, so the end is clamped: an overlong item is cut to
        // the bytes present, and p then passes the end and stops the loop.
        items.emplace_back(bytes.begin() + p + 4, bytes.begin() + std::min(bytes.size(), p + 4 + length));
        p += 4 + length;
    }
    return items;
}
}

std::vector<StoredLease> ReadLeasesFile(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    EXPECT_TRUE(file.good()) << fileName;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Every 0x0A is stored with a 0x0D before it.
    std::vector<std::uint8_t> content;
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
        // Must run before splitting, because the length prefixes count the content without the
        // added 0x0D. A six-byte hardware address makes a 10-byte item, whose prefix 0A 00 00 00
        // is stored as 0D 0A 00 00 00. A 0x0D not followed by 0x0A is data and stays.
        if (stored[i] == 0x0D && i + 1 < stored.size() && stored[i + 1] == 0x0A)
            continue;
        EXPECT_TRUE(stored[i] != 0x0A || (i > 0 && stored[i - 1] == 0x0D)) << "bare LF at " << i;
        content.push_back(stored[i]);
    }
    std::vector<StoredLease> leases;
    // The format is nested: each outer item is a record, itself a group of start time, duration,
    // hardware type with address, and IP address.
    for (const std::vector<std::uint8_t>& record : SplitGroup(content))
    {
        const std::vector<std::vector<std::uint8_t>> items = SplitGroup(record);
        // Checked before any indexing below. A third item of exactly 4 bytes passes and gives an
        // empty hardware address. A damaged record fails the test but the remaining ones are still
        // read.
        if (items.size() != 4 || items[0].size() != 8 || items[1].size() != 8 || items[2].size() < 4 ||
            items[3].size() != 4)
        {
            ADD_FAILURE() << "damaged lease record";
            continue;
        }
        StoredLease lease;
        lease.startTime = static_cast<std::int64_t>(LittleEndian(items[0], 0, 8));
        lease.duration = static_cast<std::int64_t>(LittleEndian(items[1], 0, 8));
        lease.hardwareType = static_cast<std::uint32_t>(LittleEndian(items[2], 0, 4));
        lease.hardwareAddress.assign(items[2].begin() + 4, items[2].end());
        lease.address = OctetsToString({items[3][0], items[3][1], items[3][2], items[3][3]});
        leases.push_back(lease);
    }
    return leases;
}

MacAddress Mac(std::uint8_t last)
{
    // The first octet 0x02 marks a locally administered unicast address; tests tell clients apart
    // by the last octet alone.
    return {0x02, 0x5a, 0x76, 0x6b, 0x00, last};
}

DhcpPacket ExpectedReply(const DhcpPacket& request, const std::string& ciaddr, const std::string& yiaddr)
{
    DhcpPacket reply;
    reply.op = 2;
    reply.htype = request.htype;
    reply.hlen = request.hlen;
    // Copies hlen bytes only, so anything the request carries in chaddr beyond them is not
    // expected back. hlen must not exceed the size of chaddr.
    std::copy(request.chaddr.begin(), request.chaddr.begin() + request.hlen, reply.chaddr.begin());
    reply.xid = request.xid;
    reply.flags = request.flags & 0x8000;
    reply.ciaddr = ParseOctets(ciaddr);
    reply.yiaddr = ParseOctets(yiaddr);
    reply.giaddr = request.giaddr;
    return reply;
}

void ServerFixture::SetUp()
{
    if (!NetNamespacePair::CanCreate())
        GTEST_SKIP() << "needs root to make network namespaces";

    char folderTemplate[] = "/tmp/zorvik-net-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    folder = folderTemplate;
    tempFolder = folder + "/temp";
    std::filesystem::create_directory(tempFolder);
    originalDirectory = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    if (const char* temp = std::getenv("TEMP"))
        originalTemp = temp;
    setenv("TEMP", tempFolder.c_str(), 1);

    network = std::make_unique<NetNamespacePair>(serverAddress, 16);
    server = NewServer();
    {
        ScopedNetNamespace inClient(network->ClientNamespace());
        client = std::make_unique<DhcpTestClient>(network->ClientInterface());
    }

    Settings* settings = server->GetSettings();
    settings->SetPoolStartAddress(IPv4Address(10, 77, 0, 10));
    settings->SetPoolEndAddress(IPv4Address(10, 77, 0, 12));
    settings->SetSubnetMaskPrefixLength(16);
    settings->SetDefaultGateway(IPv4Address(10, 77, 0, 1));
    settings->SetDNSAddress1(IPv4Address(10, 77, 0, 2));
    settings->SetDNSAddress2(IPv4Address());
    settings->SetLeaseDuration(3600);
    settings->GetAdditionalOptions().push_back(RawOption("15", "122 118 107"));
    settings->SetLoggingEnabled(true);
    settings->SetLogIgnoredDHCPMessages(true);
    settings->SetLogFilePath(folder + "/log.txt");
}

void ServerFixture::TearDown()
{
    // The server goes first, while its namespace and folders exist, because destroying a running
    // one still saves leases and log.
    server.reset();
    client.reset();
    network.reset();
    // An empty folder name means SetUp ended before it changed the directory or TEMP, so there is
    // nothing to restore.
    if (folder.empty())
        return;
    std::filesystem::current_path(originalDirectory);
    if (originalTemp)
        setenv("TEMP", originalTemp->c_str(), 1);
    else
        unsetenv("TEMP");
    std::filesystem::remove_all(folder);
}

void ServerFixture::StartServer()
{
    // A socket belongs to the namespace its thread is in when it is created, so starting elsewhere
    // would listen on the wrong network.
    ScopedNetNamespace inServer(network->ServerNamespace());
    server->Start();
}

void ServerFixture::StopServer()
{
    server->Stop();
}

std::unique_ptr<DHCPServer> ServerFixture::NewServer() const
{
    ScopedNetNamespace inServer(network->ServerNamespace());
    return std::make_unique<DHCPServer>();
}

void ServerFixture::RestartProgram()
{
    server.reset();
    server = NewServer();
    server->GetSettings()->Load();
}

std::string ServerFixture::LeasesFileName() const
{
    // Built from the fixed serverAddress, so it does not follow a different preferred listening
    // address set by a test.
    return tempFolder + "/zorvik_leases_" + serverAddress + ".dat";
}

void ServerFixture::AddClientAddress(const std::string& address)
{
    network->IpInClient({"addr", "add", address + "/16", "dev", network->ClientInterface()});
}

std::optional<DhcpPacket> ServerFixture::Exchange(const DhcpPacket& request, const std::string& destination,
                                                  ReceivedDatagram* datagram)
{
    client->Send(request, destination);
    return ReceiveReply(request.xid, datagram);
}

std::optional<DhcpPacket> ServerFixture::ReceiveReply(std::uint32_t xid, ReceivedDatagram* datagram)
{
    for (;;)
    {
        // Replies with another xid are dropped, and each one starts a new timeout, so the total
        // wait can exceed five seconds.
        std::optional<DhcpPacket> reply = client->ReceivePacket(replyTimeoutMilliseconds, datagram);
        if (!reply || reply->xid == xid)
            return reply;
    }
}

// Needs a running server, and the earlier message must have been sent without reading its reply.
// The probe is a DHCPINFORM, which asks for settings and takes no lease.
bool ServerFixture::NoReplyTo(std::uint32_t xid)
{
    // The server handles one datagram after the other, so the probe's reply comes after any
    // reply to the earlier message.
    DhcpPacket probe = DhcpPacket::Make(8, NextXid(), Mac(0xfe));
    client->Send(probe);
    for (;;)
    {
        std::optional<DhcpPacket> reply = client->ReceivePacket(replyTimeoutMilliseconds);
        if (!reply)
        {
            // Silence proves nothing about the earlier message, so it counts as a failure.
            ADD_FAILURE() << "no reply to the probe";
            return false;
        }
        if (reply->xid == xid)
            return false;
        if (reply->xid == probe.xid)
            return true;
    }
}

std::string ServerFixture::ObtainLease(const MacAddress& mac)
{
    const std::optional<DhcpPacket> offer = Exchange(DhcpPacket::Make(1, NextXid(), mac));
    if (!offer || offer->Type() != 2)
    {
        ADD_FAILURE() << "no DHCPOFFER";
        return "";
    }
    DhcpPacket request = DhcpPacket::Make(3, offer->xid, mac);
    // Option 54 names the chosen server and option 50 the offered address; the xid of the offer
    // ties the request to it.
    request.AddAddress(54, serverAddress).AddAddress(50, OctetsToString(offer->yiaddr));
    const std::optional<DhcpPacket> ack = Exchange(request);
    if (!ack || ack->Type() != 5)
    {
        ADD_FAILURE() << "no DHCPACK";
        return "";
    }
    // Taken from the acknowledgement, not the offer, so callers see what was really granted.
    return OctetsToString(ack->yiaddr);
}

std::vector<std::string> ServerFixture::LogLines() const
{
    // The unique_ptr takes over the returned vector and frees it.
    std::unique_ptr<std::vector<LogItem>> items(server->GetLogManager()->GetLogItems(0));
    std::vector<std::string> lines;
    for (const LogItem& item : *items)
    {
        const std::string line = item.ToString();
        // The first ": " ends the time stamp; later ones belong to the message and stay.
        lines.push_back(line.substr(line.find(": ") + 2));
    }
    return lines;
}
