/*
 * Checks how the address manager picks, reserves, leases and holds addresses, by running it
 * against real settings and transactions and a clock that the tests move by hand. The fixture
 * joins these objects: a change to the pool, the listening address, an open transaction or the
 * time changes what the manager answers next, with no call to the manager in between. Most tests
 * build up leases and reservations in a set order, since list order decides several results, and
 * then ask for an offer or a free address. One test compares the search for a free address with a
 * plain scan over thousands of random steps. Refusals are checked by their error code.
 */
#include "AddressManager.h"
#include "ErrorCodes.h"
#include "FakeClock.h"
#include "Settings.h"
#include "TestFiles.h"
#include "TransactionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
// Clients differ in the last byte alone, so Mac(1) and Mac(2) are two clients. The type belongs to
// the identity too: Mac(0x55) and Mac(0x55, 6) have the same bytes but do not match.
HardwareAddress Mac(unsigned char last, int type = Ethernet10Mb)
{
    const unsigned char bytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, last};
    return HardwareAddress(bytes, 6, type);
}

IPv4Address Ip(unsigned char last)
{
    return IPv4Address(192, 168, 1, last);
}

// A zero address stands for "no request": the option is then left out of the message, rather than
// sent with the value 0.0.0.0.
DHCPMessage Discover(const HardwareAddress& client, const IPv4Address& requested = IPv4Address())
{
    DHCPMessage message;
    message.SetClientHardwareAddress(client);
    if (!requested.IsZero())
        message.Options().SetRequestedIPAddress(requested);
    return message;
}

// The default pool 192.168.1.240 to .254, /24, in a folder of its own.
class AddressManagerTest : public ::testing::Test
{
protected:
    AddressManagerTest() : clock(1300000000), manager(&settings, &transactions)
    {
        // The link goes both ways: the manager got the settings in its constructor, and the
        // settings learn of the manager here, once both exist.
        settings.SetAddressManager(&manager);
    }

    void SetPool(const IPv4Address& start, const IPv4Address& end, unsigned char prefixLength)
    {
        settings.SetPoolStartAddress(start);
        settings.SetPoolEndAddress(end);
        settings.SetSubnetMaskPrefixLength(prefixLength);
    }
    // A lease that ended an hour ago.
    void AddExpiredLease(const HardwareAddress& client, const IPv4Address& address)
    {
        // With the present at T, the lease is given at T-7200 for 3600 seconds and so ends at
        // T-3600. The second step brings the clock back to T, so the other leases of a test are as
        // old as before.
        clock.Advance(-7200);
        manager.AddLease(client, address, 3600);
        clock.Advance(7200);
    }
    // The address the server listens on, made the preferred one as the listener does at a start.
    void SetServerAddress(const IPv4Address& address)
    {
        // This has to be a named local: an unnamed temporary would be destroyed at the end of its
        // own statement, before the address is set.
        const ScopedEnv temp("TEMP", folder.path.c_str());
        settings.SetPreferredListeningAddress(address);
    }
    // Choosing opens no transaction, so repeated calls do not use up the pool: two clients asking
    // in turn may both be given the same lowest free address.
    IPv4Address Offer(const HardwareAddress& client, const IPv4Address& requested = IPv4Address())
    {
        DHCPMessage discover = Discover(client, requested);
        return manager.ChooseOfferAddress(&discover);
    }

    TestFolder folder;
    FakeClock clock;
    Settings settings;
    TransactionManager transactions;
    // Declared after the settings and transactions whose addresses it is given, so it is built
    // after them and destroyed before them. Keep this order when adding members.
    AddressManager manager;
};
}

TEST_F(AddressManagerTest, ReservationOutsideThePoolSubnetIsRefusedFirst)
{
    manager.AddAddressReservation(AddressReservation(Mac(1), Ip(5)));  // outside the range, inside the subnet
    EXPECT_APP_ERROR(manager.AddAddressReservation(AddressReservation(Mac(1), IPv4Address(192, 168, 2, 5))), 23);
    EXPECT_EQ(manager.GetAddressReservationsCount(), 1u);
}

// Code 21 means that the hardware address is already reserved, 22 that the IP address is. The
// entries are compared in list order and the first one that matches in either way decides.
TEST_F(AddressManagerTest, FirstConflictingEntryDecidesTheCode)
{
    manager.AddAddressReservation(AddressReservation(Mac(0x55), Ip(10)));
    manager.AddAddressReservation(AddressReservation(Mac(0x66), Ip(11)));

    // Entry 0 (0x55, .10) matches by address, which gives 22, although entry 1 (0x66, .11) would
    // match by hardware address and give 21.
    EXPECT_APP_ERROR(manager.AddAddressReservation(AddressReservation(Mac(0x66), Ip(10))), 22);
    EXPECT_APP_ERROR(manager.AddAddressReservation(AddressReservation(Mac(0x55), Ip(11))), 21);
    // Both parts match entry 0 here; 21 shows that within one entry the hardware address is
    // compared first.
    EXPECT_APP_ERROR(manager.AddAddressReservation(AddressReservation(Mac(0x55), Ip(10))), 21);
    // A change of entry 0 is compared with the other entries: entry 1 has the hardware address
    // 0x66, and in the next call the address .11. The refused changes leave entry 0 as it was.
    EXPECT_APP_ERROR(manager.SetAddressReservation(0, AddressReservation(Mac(0x66), Ip(12))), 21);
    EXPECT_APP_ERROR(manager.SetAddressReservation(0, AddressReservation(Mac(0x77), Ip(11))), 22);
    EXPECT_EQ(manager.GetAddressReservationsCount(), 2u);
    EXPECT_EQ(manager.GetAddressReservation(0).GetIPAddress(), Ip(10));

    manager.SetAddressReservation(0, AddressReservation(Mac(0x55), Ip(12)));
    manager.SetAddressReservation(1, AddressReservation(Mac(0x66), Ip(11)));  // itself
    EXPECT_EQ(manager.GetReservedAddress(Mac(0x55)), Ip(12));
    // The old address of entry 0 is free for others again.
    manager.AddAddressReservation(AddressReservation(Mac(0x77), Ip(10)));

    // After a removal the order of the rest still decides.
    manager.RemoveAddressReservation(0);
    // The list is now (0x66, .11), (0x77, .10). So a new (0x77, .11) meets the address of entry 0
    // first and gives 22, and (0x66, .10) meets its hardware address first and gives 21.
    EXPECT_EQ(manager.GetAddressReservation(0).GetHardwareAddress(), Mac(0x66));
    EXPECT_APP_ERROR(manager.AddAddressReservation(AddressReservation(Mac(0x77), Ip(11))), 22);
    EXPECT_APP_ERROR(manager.AddAddressReservation(AddressReservation(Mac(0x66), Ip(10))), 21);
    EXPECT_EQ(manager.GetReservedAddress(Mac(0x55)), IPv4Address());
}

TEST_F(AddressManagerTest, ReservationMatchesOnlyTheSameHardwareType)
{
    manager.AddAddressReservation(AddressReservation(Mac(0x55), Ip(5)));
    EXPECT_EQ(manager.GetReservedAddress(Mac(0x55)), Ip(5));
    EXPECT_EQ(manager.GetReservedAddress(Mac(0x55, 6)), IPv4Address());
    // Without a matching reservation the client is served from the pool, so it gets the pool's
    // first address and not .5.
    EXPECT_EQ(Offer(Mac(0x55, 6)), Ip(240));
}

// One address is prepared for each reason to refuse: a running lease, an open offer and a
// reservation. The expired lease on .242 must not block, both pool ends count as inside, and their
// outer neighbours .239 and .255 do not.
TEST_F(AddressManagerTest, IsAddressAvailable)
{
    manager.AddLease(Mac(1), Ip(241), 3600);
    AddExpiredLease(Mac(2), Ip(242));
    transactions.AddTransaction(7, Ip(243), ClientIdentifier(Mac(3)));
    manager.AddAddressReservation(AddressReservation(Mac(4), Ip(244)));

    const struct
    {
        IPv4Address address;
        bool available;
    } cases[] = {
        {Ip(240), true},  {Ip(254), true},  {Ip(241), false}, {Ip(242), true},
        {Ip(243), false}, {Ip(244), false}, {Ip(239), false}, {Ip(255), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.IsAddressAvailable(c.address), c.available) << c.address.ToString();
    // Naming the client lifts the block of its own reservation, and of nobody else's.
    EXPECT_TRUE(manager.IsAddressAvailable(Ip(244), Mac(4)));
    EXPECT_FALSE(manager.IsAddressAvailable(Ip(244), Mac(5)));
    EXPECT_FALSE(manager.IsAddressAvailable(Ip(241), Mac(1)));  // a lease blocks even its own client

    // One second more than the duration is needed: a lease still counts in the second in which it
    // ends, just as one of duration 0 counts at the moment it is given.
    clock.Advance(3601);  // the lease of .241 has run out
    EXPECT_TRUE(manager.IsAddressAvailable(Ip(241)));
}

// In a pool of three, .240 is leased and .241 reserved, which leaves .242; once that is leased
// too, the search raises 10.
TEST_F(AddressManagerTest, FindFreeAddressGivesTheLowestAvailable)
{
    SetPool(Ip(240), Ip(242), 24);
    manager.AddLease(Mac(1), Ip(240), 3600);
    manager.AddAddressReservation(AddressReservation(Mac(2), Ip(241)));
    EXPECT_EQ(manager.FindFreeAddress(), Ip(242));
    manager.AddLease(Mac(3), Ip(242), 3600);
    EXPECT_APP_ERROR(manager.FindFreeAddress(), 10);

    // Releasing ends the lease at once, so its address can be found again without moving the
    // clock. The offer opened below then blocks it as a lease would.
    manager.ReleaseAddress(Ip(240));
    EXPECT_EQ(manager.FindFreeAddress(), Ip(240));
    transactions.AddTransaction(1, Ip(240), ClientIdentifier(Mac(4)));
    EXPECT_APP_ERROR(manager.FindFreeAddress(), 10);
}

TEST_F(AddressManagerTest, FindFreeAddressCrossesOctets)
{
    // A /22 puts 192.168.2.x and 192.168.3.x in one subnet, so the search may pass from 2.255 to
    // 3.0, which is an ordinary host address here.
    SetPool(IPv4Address(192, 168, 2, 250), IPv4Address(192, 168, 3, 5), 22);
    // The counter relies on unsigned char wrapping from 255 to 0, which ends the loop after the
    // six leases .250 to .255. With a wider type the condition would not stop it there.
    for (unsigned char last = 250; last != 0; ++last)
        manager.AddLease(Mac(last), IPv4Address(192, 168, 2, last), 3600);
    EXPECT_EQ(manager.FindFreeAddress(), IPv4Address(192, 168, 3, 0));
}

TEST_F(AddressManagerTest, FindFreeAddressStaysInThePoolStartSubnet)
{
    SetPool(Ip(253), IPv4Address(192, 168, 2, 10), 24);
    manager.AddLease(Mac(1), Ip(253), 3600);
    manager.AddLease(Mac(2), Ip(254), 3600);
    EXPECT_EQ(manager.FindFreeAddress(), Ip(255));
    manager.AddLease(Mac(3), Ip(255), 3600);
    EXPECT_APP_ERROR(manager.FindFreeAddress(), 10);
}

// The reservation beats both the client's running lease and its request, and may lie outside the
// pool range, as .5 does. The old lease is removed while the offer is being chosen, not when it is
// accepted.
TEST_F(AddressManagerTest, ReservedClientGetsItsReservationAndLosesItsLease)
{
    manager.AddAddressReservation(AddressReservation(Mac(1), Ip(5)));
    manager.AddLease(Mac(1), Ip(241), 3600);
    EXPECT_EQ(Offer(Mac(1), Ip(250)), Ip(5));
    EXPECT_EQ(manager.GetLeasesCount(), 0u);
}

TEST_F(AddressManagerTest, ClientGetsItsOwnExpiredLeaseBeforeTheRequestedAddress)
{
    AddExpiredLease(Mac(1), Ip(245));
    EXPECT_EQ(Offer(Mac(1), Ip(250)), Ip(245));
    EXPECT_EQ(manager.GetLeasesCount(), 1u);
}

// A lease is dropped when its client next asks for an offer. Client 1 then gets the requested .15,
// which is in the new pool; client 2 asks for .50, which is not, and gets the lowest address, .10.
TEST_F(AddressManagerTest, LeaseOutsideAChangedPoolIsDropped)
{
    manager.AddLease(Mac(1), Ip(245), 3600);
    manager.AddLease(Mac(2), Ip(246), 3600);
    SetPool(IPv4Address(10, 0, 0, 10), IPv4Address(10, 0, 0, 20), 24);
    EXPECT_EQ(Offer(Mac(1), IPv4Address(10, 0, 0, 15)), IPv4Address(10, 0, 0, 15));
    EXPECT_EQ(manager.GetLeasedAddress(Mac(1)), IPv4Address());
    EXPECT_EQ(Offer(Mac(2), IPv4Address(10, 0, 0, 50)), IPv4Address(10, 0, 0, 10));
    EXPECT_EQ(manager.GetLeasesCount(), 0u);
}

TEST_F(AddressManagerTest, RequestedAddressOnlyWhenAvailable)
{
    manager.AddAddressReservation(AddressReservation(Mac(9), Ip(250)));
    EXPECT_EQ(Offer(Mac(1), Ip(250)), Ip(240));          // reserved for another client
    EXPECT_EQ(Offer(Mac(1), IPv4Address(10, 0, 0, 1)), Ip(240));  // outside the pool
    EXPECT_EQ(Offer(Mac(1), Ip(251)), Ip(251));
}

TEST_F(AddressManagerTest, OwnLeaseIsNotOfferedWhileAnotherClientHoldsItsAddress)
{
    AddExpiredLease(Mac(1), Ip(245));
    transactions.AddTransaction(1, Ip(245), ClientIdentifier(Mac(2)));
    EXPECT_EQ(Offer(Mac(1), Ip(250)), Ip(250));
    EXPECT_EQ(Offer(Mac(1)), Ip(240));
    EXPECT_EQ(manager.GetLeasedAddress(Mac(1)), Ip(245));  // kept, only not offered

    transactions.RemoveTransaction(1);
    // The open offer is gone, but a reservation for another client now blocks .245 in the same
    // way.
    manager.AddAddressReservation(AddressReservation(Mac(3), Ip(245)));
    EXPECT_EQ(Offer(Mac(1)), Ip(240));
}

TEST_F(AddressManagerTest, ReservationWaitsWhileAnotherHoldsItsAddress)
{
    const IPv4Address reserved = Ip(245);
    manager.AddAddressReservation(AddressReservation(Mac(1), reserved));
    // Each case supplies a way to block the reserved address and the way to undo it, so that the
    // same checks run for all three. The lambdas capture by reference and are called while these
    // locals still exist.
    const struct
    {
        const char* holder;
        std::function<void()> hold;
        std::function<void()> free;
    } cases[] = {
        {"another client's lease", [&] { manager.AddLease(Mac(2), reserved, 3600); },
         [&] { manager.ReleaseAddress(reserved); }},
        {"a declined address's hold", [&] {
             // The lease has to come first: a hold is made out of an unexpired lease of the
             // declining client, and without one the next call would change nothing.
             manager.AddLease(Mac(3), reserved, 3600);
             manager.HoldDeclinedAddress(Mac(3), reserved, 3600);
         },
         [&] { clock.Advance(3601); }},
        {"an open offer to another client", [&] { transactions.AddTransaction(7, reserved, ClientIdentifier(Mac(2))); },
         [&] { transactions.RemoveTransaction(7); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.holder);
        c.hold();
        EXPECT_TRUE(manager.IsAddressHeldByAnother(reserved, Mac(1)));
        // Served as a client without a reservation: the requested address, the lowest free one,
        // or its own lease, which it keeps.
        EXPECT_EQ(Offer(Mac(1), Ip(250)), Ip(250));
        // The requested address is the blocked one itself, so neither the reservation nor the
        // request can be met and the lowest free address is left.
        EXPECT_EQ(Offer(Mac(1), reserved), Ip(240));
        AddExpiredLease(Mac(1), Ip(241));
        EXPECT_EQ(Offer(Mac(1), Ip(250)), Ip(241));
        EXPECT_EQ(manager.GetLeasedAddress(Mac(1)), Ip(241));

        // Once the address is free the reservation wins, and the lease goes.
        c.free();
        EXPECT_FALSE(manager.IsAddressHeldByAnother(reserved, Mac(1)));
        EXPECT_EQ(Offer(Mac(1), Ip(250)), reserved);
        EXPECT_EQ(manager.GetLeasedAddress(Mac(1)), IPv4Address());
        // After the first two cases an expired record of the address is still in the list, and it
        // is cleared for the next round. After the third there is none, and the call does nothing.
        manager.RemoveLease(reserved);
    }

    // The client's own lease of the address holds it against everyone else only.
    manager.AddLease(Mac(1), reserved, 3600);
    EXPECT_FALSE(manager.IsAddressHeldByAnother(reserved, Mac(1)));
    EXPECT_TRUE(manager.IsAddressHeldByAnother(reserved, Mac(2)));
    EXPECT_EQ(Offer(Mac(1)), reserved);
    // A hold counts against a client that sends the holder's own hardware address too.
    manager.AddLease(Mac(2), Ip(246), 3600);
    manager.HoldDeclinedAddress(Mac(2), Ip(246), 3600);
    EXPECT_TRUE(manager.IsAddressHeldByAnother(Ip(246), AddressManager::DeclinedAddressHolder()));
}

TEST_F(AddressManagerTest, ListeningAddressIsNeverHandedOut)
{
    SetPool(Ip(240), Ip(243), 24);
    SetServerAddress(Ip(240));
    EXPECT_FALSE(manager.IsAddressAvailable(Ip(240)));
    EXPECT_FALSE(manager.IsAddressAvailable(Ip(240), Mac(1)));
    EXPECT_EQ(manager.FindFreeAddress(), Ip(241));
    manager.AddLease(Mac(2), Ip(241), 3600);
    EXPECT_EQ(Offer(Mac(3), Ip(240)), Ip(242));  // past it and the run of leases after it

    // Leased when the server listened elsewhere, or reserved: held by the server, so the
    // client is served another address and keeps its lease.
    manager.AddLease(Mac(4), Ip(240), 3600);
    // .240 belongs to the server and .241 is leased to client 2, so .242 is the next one.
    EXPECT_EQ(Offer(Mac(4)), Ip(242));
    EXPECT_EQ(manager.GetLeasedAddress(Mac(4)), Ip(240));
    manager.RemoveLease(Ip(240));
    manager.AddAddressReservation(AddressReservation(Mac(1), Ip(240)));
    EXPECT_TRUE(manager.IsAddressHeldByAnother(Ip(240), Mac(1)));
    EXPECT_EQ(Offer(Mac(1)), Ip(242));

    // The pool end as the last address left.
    SetServerAddress(Ip(243));
    // The server has moved to .243, which ends its claim on .240, but the reservation for client 1
    // still blocks that one. With .241 and .242 leased, none of the four addresses is left.
    manager.AddLease(Mac(5), Ip(242), 3600);
    EXPECT_APP_ERROR(manager.FindFreeAddress(), 10);
    EXPECT_APP_ERROR(Offer(Mac(6), Ip(243)), 10);
}

TEST_F(AddressManagerTest, LeaseOperationsActOnTheFirstLeaseInListOrder)
{
    manager.AddLease(Mac(1), Ip(241), 3600);
    manager.AddLease(Mac(2), Ip(242), 3600);
    manager.AddLease(Mac(1), Ip(243), 3600);
    EXPECT_EQ(manager.GetLeasedAddress(Mac(1)), Ip(241));
    EXPECT_TRUE(manager.IsAddressLeasedTo(Mac(1), Ip(241)));
    EXPECT_FALSE(manager.IsAddressLeasedTo(Mac(1), Ip(243)));
    EXPECT_FALSE(manager.IsAddressLeasedTo(Mac(4), IPv4Address()));  // no lease is no address
    EXPECT_EQ(manager.FindLeaseIndex(Mac(2)), 1);
    EXPECT_EQ(manager.FindLeaseIndex(Mac(3)), -1);

    // Another client's lease of the address is replaced; the count stays.
    manager.AddLease(Mac(3), Ip(241), 3600);
    // The list was 1@.241, 2@.242, 1@.243. The new lease removes the first record and is appended
    // at the end, which gives 2@.242, 1@.243, 3@.241, so the first lease of client 1 is now .243.
    ASSERT_EQ(manager.GetLeasesCount(), 3u);
    EXPECT_EQ(manager.FindLeaseIndex(Mac(2)), 0);
    EXPECT_EQ(manager.FindLeaseIndex(Mac(1)), 1);
    EXPECT_EQ(manager.GetLease(2).GetHardwareAddress(), Mac(3));
    EXPECT_EQ(manager.GetLeasedAddress(Mac(1)), Ip(243));

    // Releasing or removing an address without a lease changes nothing. Releasing .242 keeps its
    // record and its duration of 3600 and merely makes it expired, so the count stays 3.
    manager.ReleaseAddress(Ip(200));
    manager.RemoveLease(Ip(200));
    manager.ReleaseAddress(Ip(242));
    const std::vector<Lease> leases = manager.GetLeases();
    ASSERT_EQ(leases.size(), 3u);
    EXPECT_TRUE(leases[0].IsExpired());
    EXPECT_EQ(leases[0].GetDuration(), 3600);
    EXPECT_FALSE(leases[1].IsExpired());
}

// The indexes give what a scan of the lists gives, whatever the operations and the clock do.
TEST_F(AddressManagerTest, AgreesWithAPlainScan)
{
    // The pool lies within one /24, so the scan below can ignore the mask. Addresses are drawn
    // from .0 to .43, so that .41 to .43 also try operations outside the pool.
    SetPool(IPv4Address(10, 0, 0, 0), IPv4Address(10, 0, 0, 40), 24);
    std::mt19937 random(12345);
    // The fixed seed and a plain remainder repeat the same draws on each run. Where one call draws
    // several arguments, C++ leaves their order open, so a step number may mean another operation
    // under another compiler. n must not be 0.
    const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    const auto address = [&pick] { return IPv4Address(10, 0, 0, static_cast<unsigned char>(pick(44))); };
    // The slow model to compare with: it walks the pool upwards and takes the first address that
    // is not offered, listened on, under a running lease or reserved. A zero address means that
    // none is free, which cannot be mistaken for a pool address, as the pool starts at 10.0.0.0.
    const auto scanFree = [this]() -> IPv4Address {
        const std::vector<Lease> leases = manager.GetLeases();
        for (IPv4Address a = settings.GetPoolStartAddress(); a <= settings.GetPoolEndAddress(); a += 1)
        {
            bool taken = transactions.IsAddressOffered(a) || a == settings.GetPreferredListeningAddress();
            for (const Lease& lease : leases)
                taken = taken || (lease.GetIPAddress() == a && !lease.IsExpired());
            for (unsigned int i = 0; i < manager.GetAddressReservationsCount(); ++i)
                taken = taken || manager.GetAddressReservation(i).GetIPAddress() == a;
            if (!taken)
                return a;
        }
        return IPv4Address();
    };

    for (int step = 0; step < 3000; ++step)
    {
        switch (pick(10))
        {
        case 0:
        case 1:
            // Durations run from -2 to 17 seconds, short enough for the clock steps below to end
            // many leases during the test.
            manager.AddLease(Mac(static_cast<unsigned char>(pick(30))), address(), pick(20) - 2);
            break;
        case 2:
            manager.RemoveLease(address());
            break;
        case 3:
            manager.ReleaseAddress(address());
            break;
        case 4:
            clock.Advance(pick(8));
            break;
        case 5:
            // One time in three the clock goes back by 0 to 29 seconds; otherwise it goes on by
            // one second or, one time in fifty, leaps by almost 2^31. Results remembered from an
            // earlier time must not survive either move.
            clock.Advance(pick(3) == 0 ? -pick(30) : (pick(50) == 0 ? 0x7FFFFFF0 : 1));
            break;
        case 6:
            // Refusals are part of the run: with 30 clients and 44 addresses duplicates are
            // common. The list then stays as it was, and the comparison below still applies.
            try
            {
                manager.AddAddressReservation(AddressReservation(Mac(static_cast<unsigned char>(pick(30))), address()));
            }
            catch (const AppException&)
            {
            }
            break;
        case 7:
            // An empty list has nothing to remove, and pick(0) would divide by zero.
            if (manager.GetAddressReservationsCount() > 0)
                manager.RemoveAddressReservation(static_cast<unsigned int>(pick(static_cast<int>(manager.GetAddressReservationsCount()))));
            break;
        case 8:
        {
            // Six ids are switched on and off, so at most six offers are open at a time.
            const int id = pick(6);
            if (transactions.TransactionExists(id))
                transactions.RemoveTransaction(id);
            else
                transactions.AddTransaction(id, address(), ClientIdentifier(Mac(1)));
            break;
        }
        case 9:
            SetServerAddress(address());
            break;
        }
        // Compared after each step, so a difference is found right after the operation that caused
        // it; the ASSERT ends the test there and names the step.
        const IPv4Address expected = scanFree();
        if (expected.IsZero())
            EXPECT_APP_ERROR(manager.FindFreeAddress(), 10);
        else
            ASSERT_EQ(manager.FindFreeAddress(), expected) << "step " << step;
    }
}

TEST_F(AddressManagerTest, DeclinedAddressIsHeldUntilItsLeaseExpires)
{
    const HardwareAddress holder = AddressManager::DeclinedAddressHolder();
    const HardwareAddress noBytes(nullptr, 0, Ethernet10Mb);
    manager.AddLease(Mac(1), Ip(240), 3600);
    manager.AddLease(noBytes, Ip(242), 3600);
    manager.HoldDeclinedAddress(Mac(1), Ip(240), 3600);

    // The hold takes the place of the client's lease but goes to the end of the list, behind the
    // lease on .242, so the count stays 2.
    ASSERT_EQ(manager.GetLeasesCount(), 2u);
    EXPECT_EQ(manager.GetLease(1).GetHardwareAddress().ToString(), "00:00:00:00:00:00");
    EXPECT_EQ(manager.GetLease(1).GetIPAddress(), Ip(240));
    EXPECT_EQ(manager.GetLeasedAddress(Mac(1)), IPv4Address());
    EXPECT_FALSE(manager.IsAddressAvailable(Ip(240)));
    EXPECT_EQ(Offer(Mac(1), Ip(240)), Ip(241));

    // A client that sends the holder's own hardware address holds none of the held addresses;
    // one without hardware address bytes keeps its lease.
    EXPECT_EQ(manager.GetLeasedAddress(holder), IPv4Address());
    EXPECT_FALSE(manager.IsAddressLeasedTo(holder, Ip(240)));
    EXPECT_EQ(Offer(holder), Ip(241));
    EXPECT_EQ(manager.GetLeasedAddress(noBytes), Ip(242));

    clock.Advance(3601);
    EXPECT_TRUE(manager.IsAddressAvailable(Ip(240)));
    EXPECT_EQ(Offer(Mac(2)), Ip(240));
}

// A hold needs an unexpired lease that is the first one of the declining client in the list;
// otherwise the call must leave the list untouched.
TEST_F(AddressManagerTest, OnlyTheClientsUnexpiredLeaseIsDeclined)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        bool held;
    };
    const std::vector<Case> cases = {
        {"unexpired", [&] { manager.AddLease(Mac(1), Ip(240), 3600); }, true},
        {"in its last second", [&] { manager.AddLease(Mac(1), Ip(240), 0); }, true},
        {"released",
         [&] {
             manager.AddLease(Mac(1), Ip(240), 3600);
             manager.ReleaseAddress(Ip(240));
         },
         false},
        {"expired", [&] { AddExpiredLease(Mac(1), Ip(240)); }, false},
        {"another client's", [&] { manager.AddLease(Mac(2), Ip(240), 3600); }, false},
        {"not the client's first",
         [&] {
             // The order matters: .241 comes first, so it is the client's lease, and declining
             // .240 has no effect although the client has a record for it.
             manager.AddLease(Mac(1), Ip(241), 3600);
             manager.AddLease(Mac(1), Ip(240), 3600);
         },
         false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Parsing empty input replaces the list with an empty one, so no case sees the leases of
        // the one before.
        manager.ParseLeases({});
        test.setUp();
        // Comparing the serialized list catches a change in any stored field or in the order,
        // which a count would miss.
        const std::vector<unsigned char> before = manager.SerializeLeases();
        manager.HoldDeclinedAddress(Mac(1), Ip(240), 3600);
        if (!test.held)
        {
            EXPECT_EQ(manager.SerializeLeases(), before);
            continue;
        }
        ASSERT_EQ(manager.GetLeasesCount(), 1u);
        const Lease hold = manager.GetLease(0);
        EXPECT_EQ(hold.GetHardwareAddress(), AddressManager::DeclinedAddressHolder());
        EXPECT_EQ(hold.GetIPAddress(), Ip(240));
        // The hold has the duration given in the call, not that of the lease it replaces, which
        // was 0 in the second case.
        EXPECT_EQ(hold.GetDuration(), 3600);
    }
}

// A leases file may give one address to several clients; the hold replaces only the
// declining client's record.
TEST_F(AddressManagerTest, HoldReplacesOnlyTheDecliningClientsLease)
{
    // The list is loaded as a file would be, because AddLease replaces another client's lease of
    // the same address and could not put .240 in it twice.
    manager.ParseLeases(Serializable::SerializeGroup({Lease(Mac(2), Ip(240), 3600).Serialize(),
                                                      Lease(Mac(1), Ip(240), 3600).Serialize(),
                                                      Lease(Mac(3), Ip(241), 3600).Serialize()}));
    manager.HoldDeclinedAddress(Mac(1), Ip(240), 3600);

    const std::vector<Lease> leases = manager.GetLeases();
    ASSERT_EQ(leases.size(), 3u);
    EXPECT_EQ(leases[0].GetHardwareAddress(), Mac(2));
    EXPECT_EQ(leases[0].GetIPAddress(), Ip(240));
    EXPECT_EQ(leases[1].GetHardwareAddress(), Mac(3));
    EXPECT_EQ(leases[2].GetHardwareAddress(), AddressManager::DeclinedAddressHolder());
    EXPECT_EQ(leases[2].GetIPAddress(), Ip(240));
    EXPECT_EQ(manager.GetLeasedAddress(Mac(1)), IPv4Address());
    // .240 is still taken, by client 2 and by the hold, and .241 is leased to client 3, so .242 is
    // the lowest free address.
    EXPECT_EQ(Offer(Mac(1), Ip(240)), Ip(242));
}
