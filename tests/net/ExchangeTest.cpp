// A DHCPServer in one network namespace answering our test client in another.

#include "ServerFixture.h"

#include "AddressManager.h"
#include "AddressReservation.h"
#include "Clock.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "Lease.h"
#include "RawOption.h"
#include "Serializable.h"
#include "Settings.h"

#include <algorithm>
#include <atomic>
#include <ctime>

namespace
{
// Besides being the limited broadcast address that clients send to, this is where replies are
// expected for a client whose ciaddr is 0.0.0.0.
const std::string broadcast = "255.255.255.255";
const std::string listeningAddress = ServerFixture::serverAddress;

// The options every reply of the fixture's settings carries, in ascending code order.
void AddConfiguration(DhcpPacket& reply, std::uint8_t messageType, bool withLeaseTime)
{
    // The order of these calls is the order of the options in the encoded reply, and the tests
    // compare whole datagrams, so a new option has to go in at its place by code.
    reply.AddAddress(1, "255.255.0.0").AddAddress(3, listeningAddress).AddAddress(6, "10.77.0.2");
    reply.Add(15, {122, 118, 107}).AddAddress(28, "10.77.255.255");
    // A DHCPINFORM grants no lease, so its reply is built with withLeaseTime false. The four bytes
    // are the duration in network order: 14 * 256 + 16 = 3600 seconds.
    if (withLeaseTime)
        reply.Add(51, {0, 0, 14, 16});
    reply.Add(53, {messageType}).AddAddress(54, listeningAddress);
}

// Gives a test MAC the form in which reservations and leases hold a client: six bytes with the
// Ethernet type. Comparisons with stored leases and reservation lookups depend on the same length
// and type.
HardwareAddress Hardware(const MacAddress& mac)
{
    return HardwareAddress(mac.data(), 6, Ethernet10Mb);
}

// A renewing or rebinding client names its address in ciaddr and adds neither option 50 nor option
// 54. The three forms of DHCPREQUEST used here differ just in these fields: selecting has both
// options, init-reboot has option 50 alone.
DhcpPacket Renewing(std::uint32_t xid, const MacAddress& mac, const std::string& address)
{
    DhcpPacket request = DhcpPacket::Make(3, xid, mac);
    request.ciaddr = ParseOctets(address);
    return request;
}

// A client confirming a remembered address after a restart puts it in option 50 and leaves ciaddr
// alone, so an accepted request is answered by broadcast instead of unicast.
DhcpPacket InitReboot(std::uint32_t xid, const MacAddress& mac, const std::string& address)
{
    DhcpPacket request = DhcpPacket::Make(3, xid, mac);
    request.AddAddress(50, address);
    return request;
}

// The server's clock runs this many seconds ahead of the system clock.
std::atomic<std::time_t> clockOffset{0};

// Installed as the source of Clock, so a test can make leases and exchanges age without waiting.
// The offset is atomic because tests change it while the server is running.
std::time_t ShiftedClock()
{
    return std::time(nullptr) + clockOffset;
}

// The lease of the address in the server's list, if any.
std::optional<Lease> FindLease(DHCPServer& server, const std::string& address)
{
    // The first match wins and expired leases count too, so an empty result means the lease was
    // removed, not merely ended. When one address may be listed twice, go through the whole list
    // instead.
    for (const Lease& lease : server.GetAddressManager()->GetLeases())
    {
        if (lease.GetIPAddress() == IPv4Address(address))
            return lease;
    }
    return std::nullopt;
}
}

// Adds a movable clock and two log and reply helpers to the fixture. Most tests follow one
// pattern: change settings or reservations, start the server, send packets, then compare replies
// byte for byte and look at the leases and the log.
class ExchangeTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        // The clock source is set before the fixture creates anything, so whatever reads the time
        // from then on gets the shifted clock.
        Clock::SetSource(&ShiftedClock);
        ServerFixture::SetUp();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the fixture is taken down while the shifted clock is still
        // installed. The offset goes back to 0 so that a test that stopped early can't pass its
        // time shift on to the next one.
        ServerFixture::TearDown();
        Clock::SetSource(nullptr);
        clockOffset = 0;
    }

    // Sends the packets in turn; none may be answered.
    void ExpectNoReplies(const std::vector<DhcpPacket>& packets)
    {
        // The packets go out one at a time, and each is settled by NoReplyTo before the next is
        // sent. An unexpected answer is therefore tied to its packet, with the message type in the
        // trace.
        for (const DhcpPacket& packet : packets)
        {
            SCOPED_TRACE(static_cast<int>(packet.Type()));
            client->Send(packet);
            EXPECT_TRUE(NoReplyTo(packet.xid));
        }
    }

    // The log lines of messages logged as ignored.
    std::vector<std::string> IgnoredLogLines() const
    {
        // Works on a copy of the whole log and drops the lines without the marker text. The rest
        // keep their order, so a test can compare the result with a full list and also catch
        // surplus lines.
        std::vector<std::string> log = LogLines();
        log.erase(std::remove_if(log.begin(), log.end(),
                                 [](const std::string& line) { return line.find("message ignored") == std::string::npos; }),
                  log.end());
        return log;
    }
};

// Walks one client through the complete exchange and checks each trace it leaves: both replies as
// raw bytes, the addresses and port they used, the stored lease and the whole log.
TEST_F(ExchangeTest, DiscoverOfferRequestAckByteByByte)
{
    StartServer();
    // Lower bound for the start time of the lease, which has whole seconds. The offset is 0 here,
    // so the system clock and the server's clock agree.
    const std::time_t before = std::time(nullptr);

    DhcpPacket discover = DhcpPacket::Make(1, NextXid(), Mac(1));
    // Nonzero hops and secs make the byte comparison notice a reply that treats these header
    // fields differently from what ExpectedReply builds.
    discover.hops = 2;
    discover.secs = 7;
    discover.flags = 0x8123; // only the broadcast bit is copied
    // The list in option 55 is deliberately not in ascending order, so a reply sorted by code
    // would fail. Option 61 holds the hardware type 1 followed by the six bytes of Mac(1).
    discover.Add(55, {6, 3, 1, 15}).Add(61, {1, 2, 0x5a, 0x76, 0x6b, 0, 1});
    ReceivedDatagram datagram;
    ASSERT_TRUE(Exchange(discover, broadcast, &datagram));

    // Requested options first, in the list's order, then the rest by code; no option 61.
    DhcpPacket offer = ExpectedReply(discover, "0.0.0.0", "10.77.0.10");
    // 6, 3, 1 and 15 follow the request list. What it did not name, 28, 51, 53 and 54, comes after
    // them in ascending order.
    offer.AddAddress(6, "10.77.0.2").AddAddress(3, listeningAddress).AddAddress(1, "255.255.0.0").Add(15, {122, 118, 107});
    offer.AddAddress(28, "10.77.255.255").Add(51, {0, 0, 14, 16}).Add(53, {2}).AddAddress(54, listeningAddress);
    EXPECT_EQ(datagram.bytes, offer.Encode());
    EXPECT_EQ(datagram.source, listeningAddress);
    EXPECT_EQ(datagram.sourcePort, 67);
    EXPECT_EQ(datagram.destination, broadcast);

    // The request carries the xid of the DHCPDISCOVER, which ties it to the open exchange. It has
    // no option 55, so the DHCPACK is expected in plain code order, as AddConfiguration builds it.
    DhcpPacket request = DhcpPacket::Make(3, discover.xid, Mac(1));
    request.AddAddress(54, listeningAddress).AddAddress(50, "10.77.0.10");
    ASSERT_TRUE(Exchange(request, broadcast, &datagram));
    DhcpPacket ack = ExpectedReply(request, "0.0.0.0", "10.77.0.10");
    AddConfiguration(ack, 5, true);
    EXPECT_EQ(datagram.bytes, ack.Encode());
    EXPECT_EQ(datagram.destination, broadcast);

    // The same selecting request again: the exchange is closed, so it is logged and not answered.
    client->Send(request);
    EXPECT_TRUE(NoReplyTo(request.xid));

    // Stopping first means that the file is read when the server no longer runs, and it puts the
    // closing line into the log compared below.
    StopServer();
    const std::vector<StoredLease> leases = ReadLeasesFile(LeasesFileName());
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].address, "10.77.0.10");
    EXPECT_EQ(leases[0].duration, 3600);
    EXPECT_EQ(leases[0].hardwareType, 1u);
    const MacAddress mac = Mac(1);
    EXPECT_EQ(leases[0].hardwareAddress, std::vector<std::uint8_t>(mac.begin(), mac.end()));
    EXPECT_GE(leases[0].startTime, before);
    EXPECT_LE(leases[0].startTime, std::time(nullptr));

    // From here on the name client means this text and hides the fixture's member, so packets have
    // to be sent before this line.
    const std::string client = "client hardware address = 02:5a:76:6b:00:01";
    // The DHCPINFORM and the DHCPACK to the address ending in fe come from NoReplyTo: its own
    // probe is answered, which shows that the request before it was handled without a reply. A
    // test that calls it must expect these lines in a full log.
    const std::vector<std::string> expectedLog = {
        "Server start, listening IP address = 10.77.0.1",
        "DHCP Discover received, " + client,
        "DHCP Offer sent, " + client + ", offered IP address = 10.77.0.10",
        "DHCP Request received, " + client,
        "DHCP ACK sent, " + client,
        "DHCP Request received, " + client,
        "DHCP Inform received",
        "DHCP ACK sent, client hardware address = 02:5a:76:6b:00:fe",
        "Server stop",
    };
    EXPECT_EQ(LogLines(), expectedLog);
}

// Each case changes one thing about the request that would accept the offer. None may be answered
// or store a lease, and none may close the exchange, which the matching request at the end proves.
TEST_F(ExchangeTest, RequestsThatDoNotSelectTheOpenOfferAreNotAnswered)
{
    StartServer();
    const DhcpPacket discover = DhcpPacket::Make(1, NextXid(), Mac(26));
    const std::optional<DhcpPacket> offer = Exchange(discover);
    ASSERT_TRUE(offer);
    const std::string offered = OctetsToString(offer->yiaddr);

    struct Case
    {
        const char* name;
        std::string serverIdentifier; // "" leaves option 54 out
        std::string requested;        // "" leaves option 50 out
        std::string ciaddr;
    };
    const std::vector<Case> cases = {
        {"another server chosen", "10.77.0.254", offered, "0.0.0.0"},
        {"another address requested", listeningAddress, "10.77.0.12", "0.0.0.0"},
        {"no requested address", listeningAddress, "", "0.0.0.0"},
        {"client address set", listeningAddress, offered, offered},
        {"no server identifier", "", offered, "0.0.0.0"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The xid and the hardware address are those of the open exchange, so the refusal can't
        // come from a request that belongs to no exchange.
        DhcpPacket request = DhcpPacket::Make(3, discover.xid, Mac(26));
        if (!test.serverIdentifier.empty())
            request.AddAddress(54, test.serverIdentifier);
        if (!test.requested.empty())
            request.AddAddress(50, test.requested);
        request.ciaddr = ParseOctets(test.ciaddr);
        client->Send(request);
        EXPECT_TRUE(NoReplyTo(discover.xid));
    }
    // An offer alone is not a lease, so the list is still empty although an address is set aside
    // for this client.
    EXPECT_TRUE(server->GetAddressManager()->GetLeases().empty());

    // The exchange is still open: the matching request is acknowledged.
    DhcpPacket selecting = DhcpPacket::Make(3, discover.xid, Mac(26));
    selecting.AddAddress(54, listeningAddress).AddAddress(50, offered);
    const std::optional<DhcpPacket> ack = Exchange(selecting);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->Type(), 5);
}

// Both requests extend the same lease and differ only in where they are sent. The reply goes to
// the client's address in both cases, even when the request was broadcast.
TEST_F(ExchangeTest, RenewingByUnicastAndRebindingByBroadcast)
{
    StartServer();
    const std::string address = ObtainLease(Mac(2));
    ASSERT_EQ(address, "10.77.0.10");
    // The client's interface must own the leased address before it renews, as the DHCPACK is sent
    // there by unicast and would not arrive otherwise.
    AddClientAddress(address);

    for (const std::string& destination : {listeningAddress, broadcast})
    {
        SCOPED_TRACE(destination);
        const DhcpPacket request = Renewing(NextXid(), Mac(2), address);
        ReceivedDatagram datagram;
        ASSERT_TRUE(Exchange(request, destination, &datagram));
        // The reply repeats the address in ciaddr and also grants it in yiaddr. In the init-reboot
        // case below, ciaddr stays 0.0.0.0.
        DhcpPacket ack = ExpectedReply(request, address, address);
        AddConfiguration(ack, 5, true);
        EXPECT_EQ(datagram.bytes, ack.Encode());
        EXPECT_EQ(datagram.destination, address); // unicast to the client's address
        EXPECT_EQ(datagram.source, listeningAddress);
        EXPECT_EQ(datagram.sourcePort, 67);
    }
    // Two renewals leave one entry, so an existing lease is extended in place and not added again.
    EXPECT_EQ(server->GetAddressManager()->GetLeases().size(), 1u);
}

// A confirmation succeeds when the address in option 50 is the one leased to the sender. The
// refused cases each miss that: the client's own MAC with another address, another MAC with the
// leased address, and a client without a lease naming 0.0.0.0.
TEST_F(ExchangeTest, InitRebootConfirmsOnlyTheClientsOwnLease)
{
    StartServer();
    const std::string address = ObtainLease(Mac(3));

    const DhcpPacket reboot = InitReboot(NextXid(), Mac(3), address);
    ReceivedDatagram datagram;
    ASSERT_TRUE(Exchange(reboot, broadcast, &datagram));
    DhcpPacket ack = ExpectedReply(reboot, "0.0.0.0", address);
    AddConfiguration(ack, 5, true);
    EXPECT_EQ(datagram.bytes, ack.Encode());
    EXPECT_EQ(datagram.destination, broadcast);

    // Another address, or a client without a lease here: no reply at all, not even a DHCPNAK.
    const DhcpPacket otherAddress = InitReboot(NextXid(), Mac(3), "10.77.0.11");
    client->Send(otherAddress);
    EXPECT_TRUE(NoReplyTo(otherAddress.xid));
    const DhcpPacket stranger = InitReboot(NextXid(), Mac(4), address);
    client->Send(stranger);
    EXPECT_TRUE(NoReplyTo(stranger.xid));
    const DhcpPacket noAddress = InitReboot(NextXid(), Mac(4), "0.0.0.0");
    client->Send(noAddress);
    EXPECT_TRUE(NoReplyTo(noAddress.xid));
}

TEST_F(ExchangeTest, InformIsAnsweredWithoutLease)
{
    StartServer();
    AddClientAddress("10.77.0.50");
    DhcpPacket inform = DhcpPacket::Make(8, NextXid(), Mac(5));
    inform.ciaddr = ParseOctets("10.77.0.50");
    ReceivedDatagram datagram;
    ASSERT_TRUE(Exchange(inform, listeningAddress, &datagram));

    DhcpPacket ack = ExpectedReply(inform, "10.77.0.50", "0.0.0.0");
    AddConfiguration(ack, 5, false);
    EXPECT_EQ(datagram.bytes, ack.Encode());
    EXPECT_EQ(datagram.destination, "10.77.0.50");
    EXPECT_TRUE(server->GetAddressManager()->GetLeases().empty());
}

// The first DHCPRELEASE names the address of the other client and must leave that lease running.
// The second names the sender's own address and ends its lease.
TEST_F(ExchangeTest, ReleaseEndsOnlyTheSendersOwnLease)
{
    StartServer();
    const std::string first = ObtainLease(Mac(6));
    const std::string second = ObtainLease(Mac(7));

    DhcpPacket foreign = DhcpPacket::Make(7, NextXid(), Mac(6));
    foreign.ciaddr = ParseOctets(second);
    client->Send(foreign);
    EXPECT_TRUE(NoReplyTo(foreign.xid));
    // The existence check is an ASSERT because the next line dereferences the optional. FindLease
    // returns a copy, so the state has to be fetched again after each message.
    ASSERT_TRUE(FindLease(*server, second));
    EXPECT_FALSE(FindLease(*server, second)->IsExpired());

    DhcpPacket release = DhcpPacket::Make(7, NextXid(), Mac(6));
    release.ciaddr = ParseOctets(first);
    client->Send(release);
    EXPECT_TRUE(NoReplyTo(release.xid));
    ASSERT_TRUE(FindLease(*server, first)); // kept in the list, expired
    EXPECT_TRUE(FindLease(*server, first)->IsExpired());
}

TEST_F(ExchangeTest, ReservedClientsKeepTheirAddressInsideAndOutsideThePoolRange)
{
    AddressManager* addresses = server->GetAddressManager();
    addresses->AddAddressReservation(AddressReservation(Hardware(Mac(8)), IPv4Address(10, 77, 0, 11)));
    addresses->AddAddressReservation(AddressReservation(Hardware(Mac(9)), IPv4Address(10, 77, 5, 5)));
    StartServer();

    for (const auto& [mac, address] : {std::pair{Mac(8), "10.77.0.11"}, std::pair{Mac(9), "10.77.5.5"}})
    {
        SCOPED_TRACE(address);
        EXPECT_EQ(ObtainLease(mac), address);
        AddClientAddress(address);
        const std::optional<DhcpPacket> renewed = Exchange(Renewing(NextXid(), mac, address), listeningAddress);
        ASSERT_TRUE(renewed);
        EXPECT_EQ(renewed->Type(), 5);
        EXPECT_EQ(OctetsToString(renewed->yiaddr), address);
        const std::optional<DhcpPacket> rebooted = Exchange(InitReboot(NextXid(), mac, address));
        ASSERT_TRUE(rebooted);
        EXPECT_EQ(rebooted->Type(), 5);
    }
}

// Two reasons for a DHCPNAK to a renewing client that has no lease here: the address can't come
// from the pool, or it is set aside for someone else.
TEST_F(ExchangeTest, NakForAnAddressOutsideThePoolOrOfferedToAnother)
{
    StartServer();
    // A renewing client outside the pool range: DHCPNAK by unicast to its address.
    AddClientAddress("10.77.1.50");
    const DhcpPacket outside = Renewing(NextXid(), Mac(10), "10.77.1.50");
    ReceivedDatagram datagram;
    ASSERT_TRUE(Exchange(outside, listeningAddress, &datagram));
    // A refusal carries just the message type and the server identifier, with both address fields
    // at zero. It still goes to the ciaddr of the request, which therefore has to be set on the
    // client's interface.
    DhcpPacket nak = ExpectedReply(outside, "0.0.0.0", "0.0.0.0");
    nak.Add(53, {6}).AddAddress(54, listeningAddress);
    EXPECT_EQ(datagram.bytes, nak.Encode());
    EXPECT_EQ(datagram.destination, "10.77.1.50");

    // An address offered to another client in an open exchange.
    const std::optional<DhcpPacket> offer = Exchange(DhcpPacket::Make(1, NextXid(), Mac(11)));
    ASSERT_TRUE(offer);
    const std::string offered = OctetsToString(offer->yiaddr);
    AddClientAddress(offered);
    // Mac(11) has not accepted its offer, so no lease exists for the address. The open exchange
    // alone is enough to refuse Mac(12).
    const std::optional<DhcpPacket> taken = Exchange(Renewing(NextXid(), Mac(12), offered), listeningAddress);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Type(), 6);
}

// Reservations made after the leases were given out override them. A lease on an address that now
// belongs to another client is removed, while a client that is reserved a different address is
// refused but keeps its entry.
TEST_F(ExchangeTest, NakForReservationConflicts)
{
    StartServer();
    const std::string first = ObtainLease(Mac(13));
    const std::string second = ObtainLease(Mac(14));
    StopServer();
    AddressManager* addresses = server->GetAddressManager();
    addresses->AddAddressReservation(AddressReservation(Hardware(Mac(15)), IPv4Address(first)));
    addresses->AddAddressReservation(AddressReservation(Hardware(Mac(14)), IPv4Address(10, 77, 0, 12)));
    StartServer();

    // The first client's address is now reserved for another: it loses its lease, and its
    // identifier comes back in the DHCPNAK.
    DhcpPacket reboot = InitReboot(NextXid(), Mac(13), first);
    // The type byte 1 and the address of Mac(13). The DHCPOFFER and DHCPACK of the first test
    // leave option 61 out, the DHCPNAK has to return it unchanged.
    reboot.Add(61, {1, 2, 0x5a, 0x76, 0x6b, 0, 13});
    ReceivedDatagram datagram;
    ASSERT_TRUE(Exchange(reboot, broadcast, &datagram));
    DhcpPacket nak = ExpectedReply(reboot, "0.0.0.0", "0.0.0.0");
    nak.Add(53, {6}).AddAddress(54, listeningAddress).Add(61, {1, 2, 0x5a, 0x76, 0x6b, 0, 13});
    EXPECT_EQ(datagram.bytes, nak.Encode());
    EXPECT_EQ(datagram.destination, broadcast);
    EXPECT_FALSE(FindLease(*server, first));

    // The second client is reserved another address: refused, its lease stays.
    AddClientAddress(second);
    const std::optional<DhcpPacket> renewed = Exchange(Renewing(NextXid(), Mac(14), second), listeningAddress);
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->Type(), 6);
    EXPECT_TRUE(FindLease(*server, second));
}

// Follows an address from its present holder to the client it is reserved for. The steps depend on
// each other: the holder must be refused before the reserved client is, or that client would lose
// its lease with nothing to move to.
TEST_F(ExchangeTest, ReservationOfALeasedAddressWaitsUntilItsHolderIsRefused)
{
    // The reservation of a leased address reaches the next run through the settings file.
    StartServer();
    const std::string reserved = ObtainLease(Mac(60));
    StopServer();
    server->GetAddressManager()->AddAddressReservation(AddressReservation(Hardware(Mac(61)), IPv4Address(reserved)));
    // RestartProgram follows, so the reservation has to be in the settings file by then. The
    // ASSERT after the restart separates a failed load from a failure in serving.
    server->GetSettings()->Save();
    RestartProgram();
    ASSERT_EQ(server->GetAddressManager()->GetReservedAddress(Hardware(Mac(61))), IPv4Address(reserved));
    StartServer();

    const std::string other = ObtainLease(Mac(61));
    EXPECT_EQ(other, "10.77.0.11");
    AddClientAddress(reserved);
    AddClientAddress(other);
    // Returns the message type of the reply, 5 for DHCPACK and 6 for DHCPNAK, or 0 when none came,
    // so a missing reply shows up as a plain mismatch.
    const auto renew = [this](std::uint8_t mac, const std::string& address) {
        const std::optional<DhcpPacket> reply = Exchange(Renewing(NextXid(), Mac(mac), address), listeningAddress);
        return reply ? static_cast<int>(reply->Type()) : 0;
    };
    // While the first client holds the address, the reserved one may not take it, and keeps
    // the other.
    EXPECT_EQ(renew(61, reserved), 6);
    EXPECT_EQ(renew(61, other), 5);
    // The holder's renewal is refused; then the reserved client's, which starts over and gets
    // its reserved address in place of its lease.
    EXPECT_EQ(renew(60, reserved), 6);
    EXPECT_FALSE(FindLease(*server, reserved));
    EXPECT_EQ(renew(61, other), 6);
    EXPECT_EQ(ObtainLease(Mac(61)), reserved);
    EXPECT_FALSE(FindLease(*server, other));
    const std::optional<DhcpPacket> offer = Exchange(DhcpPacket::Make(1, NextXid(), Mac(60)));
    ASSERT_TRUE(offer);
    EXPECT_EQ(OctetsToString(offer->yiaddr), "10.77.0.11");
}

TEST_F(ExchangeTest, ListeningAddressInThePoolIsNeverHandedOut)
{
    Settings* settings = server->GetSettings();
    settings->SetPoolStartAddress(IPv4Address(10, 77, 0, 0));
    settings->SetPoolEndAddress(IPv4Address(10, 77, 0, 3));
    // Reserved for a client, which the server of an earlier version gave it.
    AddressManager* addresses = server->GetAddressManager();
    addresses->AddAddressReservation(AddressReservation(Hardware(Mac(71)), IPv4Address(listeningAddress)));
    addresses->AddLease(Hardware(Mac(71)), IPv4Address(listeningAddress), 3600);
    StartServer();

    std::vector<std::string> given;
    for (const std::uint8_t mac : {70, 71, 72})
    {
        DhcpPacket discover = DhcpPacket::Make(1, NextXid(), Mac(mac));
        // All three clients ask for the listening address by name, and the server has to offer
        // something else without dropping the request.
        discover.AddAddress(50, listeningAddress);
        const std::optional<DhcpPacket> offer = Exchange(discover);
        ASSERT_TRUE(offer);
        DhcpPacket request = DhcpPacket::Make(3, offer->xid, Mac(mac));
        request.AddAddress(54, listeningAddress).AddAddress(50, OctetsToString(offer->yiaddr));
        const std::optional<DhcpPacket> ack = Exchange(request);
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->Type(), 5);
        given.push_back(OctetsToString(ack->yiaddr));
    }
    EXPECT_EQ(given, (std::vector<std::string>{"10.77.0.0", "10.77.0.2", "10.77.0.3"}));
    const DhcpPacket fourth = DhcpPacket::Make(1, NextXid(), Mac(73));
    client->Send(fourth);
    EXPECT_TRUE(NoReplyTo(fourth.xid));

    // The reserved client confirming its old lease of it is refused, and the lease is gone.
    const std::optional<DhcpPacket> reboot = Exchange(InitReboot(NextXid(), Mac(71), listeningAddress));
    ASSERT_TRUE(reboot);
    EXPECT_EQ(reboot->Type(), 6);
    EXPECT_FALSE(FindLease(*server, listeningAddress));
}

// An open exchange blocks a second one with the same hardware address or with the same xid. The
// first two packets after the offer test one half each, and the shifted clock then lets the
// exchange expire.
TEST_F(ExchangeTest, DuplicateDiscoverIsIgnoredUntilTheExchangeIsSwept)
{
    StartServer();
    const DhcpPacket discover = DhcpPacket::Make(1, NextXid(), Mac(16));
    ASSERT_TRUE(Exchange(discover));

    const DhcpPacket again = DhcpPacket::Make(1, NextXid(), Mac(16));
    client->Send(again);
    EXPECT_TRUE(NoReplyTo(again.xid));
    const DhcpPacket sameXid = DhcpPacket::Make(1, discover.xid, Mac(17));
    client->Send(sameXid);
    // The repeated xid can't identify a stray reply, as it belongs to the first exchange too. A
    // new client with its own xid is used instead: its offer arriving first shows that the packet
    // before it got none.
    const DhcpPacket probe = DhcpPacket::Make(1, NextXid(), Mac(18));
    const std::optional<DhcpPacket> probeOffer = Exchange(probe);
    ASSERT_TRUE(probeOffer); // the first reply after sameXid is the probe's
    EXPECT_EQ(probeOffer->xid, probe.xid);
    const std::vector<std::string> log = LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "DHCP Discover received, message ignored, client hardware address = 02:5a:76:6b:00:10"),
              1);
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "DHCP Discover received, message ignored, client hardware address = 02:5a:76:6b:00:11"),
              1);

    // Idle exchanges are swept (more than 3 s idle, sweeps more than 1 s apart).
    clockOffset += 5;
    // Five seconds exceed both limits, so this message is handled after the old exchange has been
    // swept, and the same client is served again.
    const std::optional<DhcpPacket> offer = Exchange(DhcpPacket::Make(1, NextXid(), Mac(16)));
    // The clock is put back before the ASSERT, which leaves the test when it fails.
    clockOffset -= 5;
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->Type(), 2);
}

TEST_F(ExchangeTest, ExhaustedPoolOffersNothing)
{
    StartServer();
    for (std::uint8_t i = 0; i < 3; ++i)
        EXPECT_EQ(ObtainLease(Mac(20 + i)), "10.77.0." + std::to_string(10 + i));
    const DhcpPacket discover = DhcpPacket::Make(1, NextXid(), Mac(23));
    client->Send(discover);
    EXPECT_TRUE(NoReplyTo(discover.xid));
    const std::vector<std::string> log = LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "DHCP Discover received, client hardware address = 02:5a:76:6b:00:17"),
              log.end());
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.find("02:5a:76:6b:00:17, offered") != std::string::npos; }),
              0);
}

// Each datagram departs from a usable message in one respect, and all of them must vanish without
// a reply, a log line or a changed lease. They are sent in a row, and a proper DHCPDISCOVER
// afterwards shows that the server still works.
TEST_F(ExchangeTest, MalformedDatagramsAndForeignTypesLeaveNoTrace)
{
    StartServer();
    const std::string leased = ObtainLease(Mac(24));

    // This message is not sent itself. It is the base from which the damaged copies are cut.
    const std::vector<std::uint8_t> valid = DhcpPacket::Make(1, NextXid(), Mac(25)).Encode();
    std::vector<std::vector<std::uint8_t>> datagrams;
    datagrams.push_back({});                                                      // empty
    datagrams.push_back(std::vector<std::uint8_t>(valid.begin(), valid.begin() + 235)); // short header
    std::vector<std::uint8_t> badCookie = valid;
    // Offset 239 is the last of the four cookie bytes, which follow the 236 bytes of the fixed
    // header. The short header above stops one byte before that size.
    badCookie[239] = 0;
    datagrams.push_back(badCookie);
    std::vector<std::uint8_t> noEnd(valid.begin(), valid.end() - 1);
    datagrams.push_back(noEnd);
    std::vector<std::uint8_t> longOption(valid.begin(), valid.begin() + 240);
    // Option 53 is complete and valid here, so the datagram can be dropped just because option 12
    // runs past the end.
    longOption.insert(longOption.end(), {53, 1, 1, 12, 10, 'a', 'b', 'c', 'd', 'e'});
    datagrams.push_back(longOption); // announces 10 bytes, 5 remain
    DhcpPacket badLength = DhcpPacket::Make(1, NextXid(), Mac(25));
    // The message type is the first option that Make writes. Two data bytes instead of one make
    // its length wrong though the first byte still says DHCPDISCOVER.
    badLength.options[0].data = {1, 1};
    datagrams.push_back(badLength.Encode());
    DhcpPacket badType = DhcpPacket::Make(9, NextXid(), Mac(25));
    datagrams.push_back(badType.Encode());
    DhcpPacket noType = DhcpPacket::Make(1, NextXid(), Mac(25));
    noType.options.clear();
    datagrams.push_back(noType.Encode());
    DhcpPacket badOp = DhcpPacket::Make(1, NextXid(), Mac(25));
    // BOOTP knows op 1 for requests and 2 for replies.
    badOp.op = 3;
    datagrams.push_back(badOp.Encode());
    DhcpPacket badHlen = DhcpPacket::Make(1, NextXid(), Mac(25));
    // The hardware address field of the header has 16 bytes, so 17 is the smallest length that
    // does not fit.
    badHlen.hlen = 17;
    datagrams.push_back(badHlen.Encode());
    for (std::uint8_t type : {2, 4, 5, 6}) // OFFER, DECLINE, ACK, NAK
    {
        // The DHCPDECLINE comes from a client that does not hold the address.
        DhcpPacket foreign = DhcpPacket::Make(type, NextXid(), type == 4 ? Mac(25) : Mac(24));
        // The address and the server identifier are right for the existing lease, so they give no
        // reason of their own to drop the message.
        foreign.AddAddress(50, leased).AddAddress(54, listeningAddress);
        datagrams.push_back(foreign.Encode());
    }
    for (const std::vector<std::uint8_t>& datagram : datagrams)
        client->SendBytes(datagram);

    // This uses the hardware address of most of the damaged messages. Had one of them opened an
    // exchange, the DHCPDISCOVER would count as a duplicate and get no offer.
    const std::optional<DhcpPacket> offer = Exchange(DhcpPacket::Make(1, NextXid(), Mac(25)));
    ASSERT_TRUE(offer); // still answering, and nothing else came first
    EXPECT_EQ(offer->Type(), 2);
    StopServer(); // the last datagram is handled to its end
    const std::string leasedClient = "client hardware address = 02:5a:76:6b:00:18";
    const std::string newClient = "client hardware address = 02:5a:76:6b:00:19";
    // The full log is compared, so not even a line about an ignored message may appear. NoReplyTo
    // is not used in this test, since its probes would add lines here.
    const std::vector<std::string> expectedLog = {
        "Server start, listening IP address = 10.77.0.1",
        "DHCP Discover received, " + leasedClient,
        "DHCP Offer sent, " + leasedClient + ", offered IP address = " + leased,
        "DHCP Request received, " + leasedClient,
        "DHCP ACK sent, " + leasedClient,
        "DHCP Discover received, " + newClient,
        "DHCP Offer sent, " + newClient + ", offered IP address = 10.77.0.11",
        "Server stop",
    };
    EXPECT_EQ(LogLines(), expectedLog);
    ASSERT_TRUE(FindLease(*server, leased)); // the DHCPDECLINE changed nothing
    EXPECT_FALSE(FindLease(*server, leased)->IsExpired());
}

// Restarts the server with different settings in each case and compares the whole offer. A setting
// without a value leaves its option out, while option 51 is present in all cases.
TEST_F(ExchangeTest, ConfigurationOptionsFollowTheSettings)
{
    struct Case
    {
        const char* name;
        IPv4Address gateway;
        IPv4Address dns1;
        IPv4Address dns2;
        int leaseDuration;
        std::vector<DhcpOption> expected; // besides 1, 15, 28, 53 and 54
    };
    // A default-constructed address stands for a setting that is not set.
    const IPv4Address none;
    const IPv4Address dns1(10, 77, 0, 2);
    const IPv4Address dns2(10, 77, 0, 3);
    const IPv4Address gateway(10, 77, 0, 1);
    // Two DNS addresses share one option 6 of eight bytes, and the second alone moves up to fill
    // it. A duration of -5 is sent as 0. The largest, 2147483647 or 0x7fffffff, is sent as
    // 0x7ffffffe, one less.
    const std::vector<Case> cases = {
        {"no gateway", none, dns1, none, 3600, {{6, {10, 77, 0, 2}}, {51, {0, 0, 14, 16}}}},
        {"no DNS", gateway, none, none, 3600, {{3, {10, 77, 0, 1}}, {51, {0, 0, 14, 16}}}},
        {"two DNS", gateway, dns1, dns2, 3600,
         {{3, {10, 77, 0, 1}}, {6, {10, 77, 0, 2, 10, 77, 0, 3}}, {51, {0, 0, 14, 16}}}},
        {"DNS 2 alone", none, none, dns2, 3600, {{6, {10, 77, 0, 3}}, {51, {0, 0, 14, 16}}}},
        {"negative duration", none, none, none, -5, {{51, {0, 0, 0, 0}}}},
        {"largest duration", none, none, none, 2147483647, {{51, {0x7f, 0xff, 0xff, 0xfe}}}},
    };
    Settings* settings = server->GetSettings();
    // Each case uses a new client, and the wider range keeps six of them from running out of the
    // three addresses the fixture allows.
    settings->SetPoolEndAddress(IPv4Address(10, 77, 0, 100));
    std::uint8_t mac = 30;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        settings->SetDefaultGateway(test.gateway);
        settings->SetDNSAddress1(test.dns1);
        settings->SetDNSAddress2(test.dns2);
        settings->SetLeaseDuration(test.leaseDuration);
        StartServer();
        const DhcpPacket discover = DhcpPacket::Make(1, NextXid(), Mac(mac++));
        const std::optional<DhcpPacket> offer = Exchange(discover);
        // The server is stopped before the ASSERT and before the next case changes the settings.
        StopServer();
        ASSERT_TRUE(offer);

        // Which address is offered is not the subject here, so it is taken from the offer itself
        // and the comparison is about the options.
        DhcpPacket expected = ExpectedReply(discover, "0.0.0.0", OctetsToString(offer->yiaddr));
        expected.options = test.expected;
        expected.Add(1, {255, 255, 0, 0}).Add(15, {122, 118, 107}).Add(28, {10, 77, 255, 255});
        expected.Add(53, {2}).Add(54, {10, 77, 0, 1});
        // The client sent no request list, so the reply is in code order. The options of the case
        // and the common ones were joined unsorted and have to be brought into that order.
        std::stable_sort(expected.options.begin(), expected.options.end(),
                         [](const DhcpOption& a, const DhcpOption& b) { return a.code < b.code; });
        EXPECT_EQ(offer->Encode(), expected.Encode());
    }
}

// With more options than fit, the server must leave some out and still send those that the
// exchange needs. The limit comes from option 57, or is 576 bytes with headers when the client
// names none.
TEST_F(ExchangeTest, RepliesStayWithinTheClientsMaximumSize)
{
    // Eight additional options of 200 bytes: 1,896 bytes of reply in all.
    std::string data = "7";
    // One number and 199 repeats make 200 data bytes. With the code and length bytes each such
    // option takes 202 bytes of the message.
    for (int i = 1; i < 200; ++i)
        data += " 7";
    Settings* settings = server->GetSettings();
    for (int code = 128; code < 136; ++code)
        settings->GetAdditionalOptions().push_back(RawOption(std::to_string(code), data));
    StartServer();

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> maximumSize; // option 57; empty leaves it out
        std::size_t limit;                     // of the DHCP message: 28 bytes less
        std::size_t largeOptions;              // how many of the eight fit
    };
    // Option 57 is a 16-bit number: 2 * 256 + 64 = 576 and 5 * 256 + 220 = 1500. Header and cookie
    // (240), options 51, 53 and 54 (15) and End (1) make 256 bytes. Six large options bring that
    // to 1468, within 1472; a seventh would not fit. Under 548 one gives 458 and two give 660.
    const std::vector<Case> cases = {
        {"no option 57", {}, 548, 1},
        {"option 57 of 576", {2, 64}, 548, 1},
        {"option 57 of 1500", {5, 220}, 1472, 6},
    };
    std::uint8_t mac = 40;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        DhcpPacket discover = DhcpPacket::Make(1, NextXid(), Mac(mac));
        // The large options are asked for first, so they compete for the space ahead of the mask,
        // gateway and DNS options.
        discover.Add(55, {128, 129, 130, 131, 132, 133, 134, 135, 1, 3, 6});
        if (!test.maximumSize.empty())
            discover.Add(57, test.maximumSize);
        ReceivedDatagram datagram;
        const std::optional<DhcpPacket> offer = Exchange(discover, broadcast, &datagram);
        ASSERT_TRUE(offer); // decoded up to its End option
        // With the IP and UDP headers at most 576 or 1500 bytes: one frame on this link.
        EXPECT_LE(datagram.bytes.size(), test.limit);
        // The lower bound catches a server that gives up room it could have used: the reply must
        // come within 200 bytes of the limit.
        EXPECT_GT(datagram.bytes.size(), test.limit - 200);
        const std::vector<std::uint8_t> codes = offer->Codes();
        EXPECT_EQ(std::count_if(codes.begin(), codes.end(), [](std::uint8_t code) { return code >= 128; }),
                  static_cast<long>(test.largeOptions));
        // The message type, the server identifier and the lease time are not in the client's list,
        // yet they must be present however full the reply is.
        EXPECT_EQ(offer->Data(53), std::vector<std::uint8_t>{2});
        EXPECT_EQ(offer->Data(54), (std::vector<std::uint8_t>{10, 77, 0, 1}));
        EXPECT_EQ(offer->Data(51), (std::vector<std::uint8_t>{0, 0, 14, 16}));

        // The DHCPACK keeps to the same limit.
        DhcpPacket request = DhcpPacket::Make(3, discover.xid, Mac(mac++));
        request.AddAddress(54, listeningAddress).AddAddress(50, OctetsToString(offer->yiaddr));
        // The DHCPACK is built from the options of the DHCPREQUEST, so the list and the maximum
        // size are sent again.
        request.options.push_back(*discover.Find(55));
        if (!test.maximumSize.empty())
            request.Add(57, test.maximumSize);
        const std::optional<DhcpPacket> ack = Exchange(request, broadcast, &datagram);
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->Type(), 5);
        EXPECT_LE(datagram.bytes.size(), test.limit);
        EXPECT_EQ(ack->Data(51), (std::vector<std::uint8_t>{0, 0, 14, 16}));
    }
}

// A code counts where it first appears in the list, which gives 1, 3, 6, 51, 54. The options not
// listed, 15, 28 and 53, follow in ascending order, as with any other list.
TEST_F(ExchangeTest, RepeatedCodesInTheRequestListAreWrittenOnce)
{
    StartServer();
    DhcpPacket discover = DhcpPacket::Make(1, NextXid(), Mac(50));
    discover.Add(55, {1, 3, 3, 6, 1, 6, 51, 51, 54, 54});
    ReceivedDatagram datagram;
    ASSERT_TRUE(Exchange(discover, broadcast, &datagram));

    DhcpPacket offer = ExpectedReply(discover, "0.0.0.0", "10.77.0.10");
    offer.AddAddress(1, "255.255.0.0").AddAddress(3, listeningAddress).AddAddress(6, "10.77.0.2");
    offer.Add(51, {0, 0, 14, 16}).AddAddress(54, listeningAddress);
    offer.Add(15, {122, 118, 107}).AddAddress(28, "10.77.255.255").Add(53, {2});
    EXPECT_EQ(datagram.bytes, offer.Encode());
}

TEST_F(ExchangeTest, RelayedMessagesAreNotAnsweredAndChangeNothing)
{
    StartServer();
    const std::string leased = ObtainLease(Mac(51));
    AddClientAddress("10.77.0.60");
    // Takes the packet by value and returns the changed copy. A nonzero giaddr is the mark of a
    // message passed on by a relay agent.
    const auto relayed = [](DhcpPacket packet) {
        packet.giaddr = ParseOctets("192.168.77.1");
        return packet;
    };

    const DhcpPacket discover = relayed(DhcpPacket::Make(1, NextXid(), Mac(52)));
    DhcpPacket selecting = relayed(DhcpPacket::Make(3, discover.xid, Mac(52)));
    selecting.AddAddress(54, listeningAddress).AddAddress(50, "10.77.0.11");
    const DhcpPacket renewing = relayed(Renewing(NextXid(), Mac(52), "10.77.0.12"));
    // This and the DHCPDECLINE below come from the holder of the lease and name its address.
    // Without giaddr they would end or replace the lease, so the untouched entry further down is
    // due to giaddr.
    DhcpPacket release = relayed(DhcpPacket::Make(7, NextXid(), Mac(51)));
    release.ciaddr = ParseOctets(leased);
    DhcpPacket inform = relayed(DhcpPacket::Make(8, NextXid(), Mac(52)));
    inform.ciaddr = ParseOctets("10.77.0.60");
    DhcpPacket decline = relayed(DhcpPacket::Make(4, NextXid(), Mac(51)));
    decline.AddAddress(50, leased);
    ExpectNoReplies({discover, selecting, renewing, release, inform, decline});

    // No lease stored, released or declined, and no exchange opened: the same client's own
    // DHCPDISCOVER is answered at once.
    const std::vector<Lease> leases = server->GetAddressManager()->GetLeases();
    // The single entry, with its holder and state unchanged, rules out a lease for Mac(52) as well
    // as any effect of the DHCPRELEASE and DHCPDECLINE.
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].GetIPAddress(), IPv4Address(leased));
    EXPECT_EQ(leases[0].GetHardwareAddress(), Hardware(Mac(51)));
    EXPECT_FALSE(leases[0].IsExpired());
    const std::optional<DhcpPacket> offer = Exchange(DhcpPacket::Make(1, NextXid(), Mac(52)));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->Type(), 2);

    const std::string client = "client hardware address = 02:5a:76:6b:00:34";
    // Six packets leave five lines, because the DHCPDECLINE is dropped without one. The client's
    // address is added for the two messages that had a ciaddr and a logged hardware address.
    const std::vector<std::string> expectedIgnored = {
        "DHCP Discover received, message ignored, " + client,
        "DHCP Request received, message ignored, " + client,
        "DHCP Request received, message ignored, " + client + ", client IP address = 10.77.0.12",
        "DHCP Release received, message ignored, client hardware address = 02:5a:76:6b:00:33, client IP address = " +
            leased,
        "DHCP Inform received, message ignored",
    };
    EXPECT_EQ(IgnoredLogLines(), expectedIgnored);
}

// Declined addresses are held under the all-zero Ethernet address. A client sending that address
// would look like the owner of such a hold and could confirm, renew or release it, so its messages
// have to be ignored.
TEST_F(ExchangeTest, TheAllZeroEthernetAddressIsNotServed)
{
    server->GetSettings()->SetPoolEndAddress(IPv4Address(10, 77, 0, 20));
    StartServer();
    const std::string held = ObtainLease(Mac(56));
    // Declining its own lease turns the entry for this address into a hold, the state the zero
    // address must not be able to touch.
    DhcpPacket ownDecline = DhcpPacket::Make(4, NextXid(), Mac(56));
    ownDecline.AddAddress(50, held);
    ExpectNoReplies({ownDecline});
    AddClientAddress(held); // so that a reply sent to it would arrive

    const MacAddress zeros{};
    const DhcpPacket discover = DhcpPacket::Make(1, NextXid(), zeros);
    DhcpPacket selecting = DhcpPacket::Make(3, discover.xid, zeros);
    selecting.AddAddress(54, listeningAddress).AddAddress(50, "10.77.0.11");
    DhcpPacket inform = DhcpPacket::Make(8, NextXid(), zeros);
    inform.ciaddr = ParseOctets(held);
    DhcpPacket release = DhcpPacket::Make(7, NextXid(), zeros);
    release.ciaddr = ParseOctets(held);
    DhcpPacket decline = DhcpPacket::Make(4, NextXid(), zeros);
    decline.AddAddress(50, "10.77.0.11");
    ExpectNoReplies({discover, selecting, InitReboot(NextXid(), zeros, held), Renewing(NextXid(), zeros, held), inform,
                     release, decline});

    // Only the hold is stored and no exchange is open: the next client is offered 10.77.0.11.
    const std::vector<Lease> leases = server->GetAddressManager()->GetLeases();
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].GetIPAddress(), IPv4Address(held));
    EXPECT_EQ(leases[0].GetHardwareAddress(), AddressManager::DeclinedAddressHolder());
    EXPECT_FALSE(leases[0].IsExpired());
    const std::optional<DhcpPacket> offer = Exchange(DhcpPacket::Make(1, NextXid(), Mac(57)));
    ASSERT_TRUE(offer);
    EXPECT_EQ(OctetsToString(offer->yiaddr), "10.77.0.11");

    // No address bytes at all, or six zero bytes of another hardware type: served as any client.
    DhcpPacket noBytes = DhcpPacket::Make(1, NextXid(), zeros);
    // Both exceptions keep the zero bytes in the header and change just one field. The rule
    // therefore applies to six zero bytes of the Ethernet type, not to zero bytes as such.
    noBytes.hlen = 0;
    DhcpPacket tokenRing = DhcpPacket::Make(1, NextXid(), zeros);
    tokenRing.htype = 6;
    for (const DhcpPacket& packet : {noBytes, tokenRing})
    {
        SCOPED_TRACE(static_cast<int>(packet.htype));
        const std::optional<DhcpPacket> answer = Exchange(packet);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Type(), 2);
    }

    const std::string zeroClient = "client hardware address = 00:00:00:00:00:00";
    // The two lines without an address are the selecting and the init-reboot request, which have
    // no ciaddr. The renewing one shows it. As above, the DHCPDECLINE leaves no line.
    const std::vector<std::string> expectedIgnored = {
        "DHCP Discover received, message ignored, " + zeroClient,
        "DHCP Request received, message ignored, " + zeroClient,
        "DHCP Request received, message ignored, " + zeroClient,
        "DHCP Request received, message ignored, " + zeroClient + ", client IP address = " + held,
        "DHCP Inform received, message ignored",
        "DHCP Release received, message ignored, " + zeroClient + ", client IP address = " + held,
    };
    EXPECT_EQ(IgnoredLogLines(), expectedIgnored);
}

// Ownership is decided by address and client together. The first part declines an address that is
// listed for two clients, the second a lease that its own client has already released.
TEST_F(ExchangeTest, DeclineEndsOnlyTheClientsOwnUnexpiredLease)
{
    // A leases file may give one address to two clients: here 10.77.0.10 to B, then to A.
    const Lease leaseOfB(Hardware(Mac(58)), IPv4Address(10, 77, 0, 10), 3600);
    const Lease leaseOfA(Hardware(Mac(59)), IPv4Address(10, 77, 0, 10), 3600);
    // The leases are loaded in their stored text form before the server starts, B first. The order
    // matters, as the checks below go by position in the list.
    server->GetAddressManager()->ParseLeases(Serializable::SerializeGroup({leaseOfB.Serialize(), leaseOfA.Serialize()}));
    StartServer();

    DhcpPacket decline = DhcpPacket::Make(4, NextXid(), Mac(59));
    decline.AddAddress(50, "10.77.0.10");
    ExpectNoReplies({decline});
    // The list is read as a whole because FindLease would return just the entry of B. The entry of
    // A has become the hold and that of B is untouched.
    std::vector<Lease> leases = server->GetAddressManager()->GetLeases();
    ASSERT_EQ(leases.size(), 2u);
    EXPECT_EQ(leases[0].GetHardwareAddress(), Hardware(Mac(58)));
    EXPECT_FALSE(leases[0].IsExpired());
    EXPECT_EQ(leases[1].GetHardwareAddress(), AddressManager::DeclinedAddressHolder());
    EXPECT_EQ(leases[1].GetIPAddress(), IPv4Address(10, 77, 0, 10));

    // A starts over, gets another address and releases it: declining it then holds nothing.
    const std::string next = ObtainLease(Mac(59));
    ASSERT_EQ(next, "10.77.0.11");
    DhcpPacket release = DhcpPacket::Make(7, NextXid(), Mac(59));
    release.ciaddr = ParseOctets(next);
    DhcpPacket late = DhcpPacket::Make(4, NextXid(), Mac(59));
    late.AddAddress(50, next);
    ExpectNoReplies({release, late});
    leases = server->GetAddressManager()->GetLeases();
    ASSERT_EQ(leases.size(), 3u);
    // The expired lease still belongs to A. Had the late DHCPDECLINE counted, the holder here
    // would be the zero address and the entry would not be expired.
    EXPECT_EQ(leases[2].GetHardwareAddress(), Hardware(Mac(59)));
    EXPECT_EQ(leases[2].GetIPAddress(), IPv4Address(next));
    EXPECT_TRUE(leases[2].IsExpired());
}

// Follows a declined address through its whole life: refused to improper senders, held under the
// zero address, kept over a restart and given out again when the time is up.
TEST_F(ExchangeTest, DeclinedAddressIsHeldBackForOneLeaseDuration)
{
    StartServer();
    const std::string declined = ObtainLease(Mac(53));
    ASSERT_EQ(declined, "10.77.0.10");
    // Its size marks where the log stood, so the lines about Mac(53) obtaining its lease stay out
    // of the count further down.
    const std::vector<std::string> logBefore = LogLines();

    // Dropped: another client's, another server's, without option 50, naming another address.
    DhcpPacket stranger = DhcpPacket::Make(4, NextXid(), Mac(54));
    stranger.AddAddress(50, declined);
    DhcpPacket otherServer = DhcpPacket::Make(4, NextXid(), Mac(53));
    otherServer.AddAddress(50, declined).AddAddress(54, "10.77.0.254");
    const DhcpPacket noAddress = DhcpPacket::Make(4, NextXid(), Mac(53));
    DhcpPacket otherAddress = DhcpPacket::Make(4, NextXid(), Mac(53));
    otherAddress.AddAddress(50, "10.77.0.11");
    // The packets are sent one by one from the same state, since none of them may change the
    // lease.
    for (const DhcpPacket& packet : {stranger, otherServer, noAddress, otherAddress})
    {
        client->Send(packet);
        EXPECT_TRUE(NoReplyTo(packet.xid));
    }
    ASSERT_TRUE(FindLease(*server, declined));
    EXPECT_EQ(FindLease(*server, declined)->GetHardwareAddress(), Hardware(Mac(53)));

    DhcpPacket decline = DhcpPacket::Make(4, NextXid(), Mac(53));
    decline.AddAddress(50, declined).AddAddress(54, listeningAddress);
    client->Send(decline);
    EXPECT_TRUE(NoReplyTo(decline.xid));
    // The entry is replaced and not added to: the address keeps its place in the list with a new
    // holder and a full lease duration.
    const std::optional<Lease> held = FindLease(*server, declined);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->GetHardwareAddress().ToString(), "00:00:00:00:00:00");
    EXPECT_EQ(held->GetDuration(), 3600);
    EXPECT_FALSE(held->IsExpired());
    EXPECT_EQ(server->GetAddressManager()->GetLeases().size(), 1u);

    // The client starts over asking for its old address, and is offered another.
    DhcpPacket discover = DhcpPacket::Make(1, NextXid(), Mac(53));
    discover.AddAddress(50, declined);
    const std::optional<DhcpPacket> offer = Exchange(discover);
    ASSERT_TRUE(offer);
    EXPECT_EQ(OctetsToString(offer->yiaddr), "10.77.0.11");

    StopServer();
    const std::vector<StoredLease> stored = ReadLeasesFile(LeasesFileName());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].address, declined);
    EXPECT_EQ(stored[0].hardwareType, 1u);
    EXPECT_EQ(stored[0].hardwareAddress, std::vector<std::uint8_t>(6, 0));
    EXPECT_EQ(stored[0].duration, 3600);
    // The DHCPDECLINEs left no log item; the rest is the DHCPDISCOVER, its offer and the probes.
    const std::vector<std::string> log = LogLines();
    // The addresses ending in 35 and 36 are Mac(53) and Mac(54) in hexadecimal. Five DHCPDECLINEs
    // were sent with them, and the two lines found are the later DHCPDISCOVER and its offer.
    EXPECT_EQ(std::count_if(log.begin() + static_cast<long>(logBefore.size()), log.end(),
                            [](const std::string& line) { return line.find("02:5a:76:6b:00:35") != std::string::npos ||
                                                                 line.find("02:5a:76:6b:00:36") != std::string::npos; }),
              2);

    // After one lease duration the hold has run out like any lease.
    StartServer();
    // One second more than the 3600 of the hold, so it has expired when this message is handled,
    // and the first address of the pool is free again.
    clockOffset += 3601;
    const std::optional<DhcpPacket> later = Exchange(DhcpPacket::Make(1, NextXid(), Mac(55)));
    clockOffset -= 3601;
    ASSERT_TRUE(later);
    EXPECT_EQ(OctetsToString(later->yiaddr), declined);
}
