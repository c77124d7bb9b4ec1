// The indexed look-ups of open exchanges, their sweep and the address choice, against plain
// scans over a model of the same state, along random runs of DISCOVERs, REQUESTs, RELEASEs,
// reservations and a clock that lets exchanges and leases run out, is set back, jumps forward
// and wraps around its low 32 bits, with the listening address inside the pool.
#include "AddressManager.h"
#include "AppException.h"
#include "FakeClock.h"
#include "MessageOptions.h"
#include "Settings.h"
#include "TestFiles.h"
#include "TransactionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

namespace
{
// Small ranges make clashes frequent. The pool has 30 addresses, one of them the server's, so 30
// clients can use up the 29 that are left.
constexpr int clientCount = 30;
constexpr int sharedIdentifierCount = 4;
constexpr int transactionIDCount = 200;
const IPv4Address poolStart(192, 168, 1, 10);
const IPv4Address poolEnd(192, 168, 1, 39);
// The listening address, inside the pool.
const IPv4Address serverAddress(192, 168, 1, 20);

HardwareAddress Mac(int number)
{
    const unsigned char bytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, static_cast<unsigned char>(number)};
    return HardwareAddress(bytes, 6, Ethernet10Mb);
}

// Option 61 data that several hardware addresses send alike.
ClientIdentifier SharedIdentifier(int number)
{
    // The number becomes a single digit character, so it must stay within 0 to 9.
    const unsigned char bytes[] = {0x00, 'h', 'o', 's', 't', static_cast<unsigned char>('0' + number)};
    return ClientIdentifier(sizeof bytes, bytes);
}

// later - earlier in the low 32 bits of both, read as a signed number.
std::int64_t Seconds32(std::time_t earlier, std::time_t later)
{
    // The difference is cut to 32 bits, and values from 0x80000000 up stand for negative ones.
    // From 0xFFFFFFFF to 0x100000001 gives 2; the other way round gives 0xFFFFFFFE, which becomes
    // -2.
    const auto difference = static_cast<std::uint32_t>(later - earlier);
    return difference < 0x80000000u ? difference : static_cast<std::int64_t>(difference) - 0x100000000;
}

// The model's record of one open transaction. The hardware address is kept beside the client
// identifier because several clients may share an identifier, while a lease is made out to the
// hardware address.
struct OpenExchange
{
    int id;
    IPv4Address offered;
    ClientIdentifier client;
    HardwareAddress hardwareAddress;
    std::time_t lastTime;
    bool offerSent;
};

// What the server should decide, found by walking every exchange, lease and reservation.
class PlainModel
{
public:
    // Leases and reservations are read from the manager under test at each call. Only the
    // exchanges and the time of the last sweep are the model's own, so the fixture must repeat
    // every change of a transaction here.
    PlainModel(AddressManager& manager, Settings& settings, std::time_t startTime)
        : lastSweep(startTime), manager(manager), settings(settings)
    {
    }

    bool IsDuplicate(const ClientIdentifier& client, int id) const
    {
        return Any([&](const OpenExchange& exchange) { return exchange.client == client || exchange.id == id; });
    }
    bool IsOffered(const IPv4Address& address) const
    {
        return Any([&](const OpenExchange& exchange) { return exchange.offered == address; });
    }
    bool IsOpen(int id) const
    {
        return Any([&](const OpenExchange& exchange) { return exchange.id == id; });
    }
    bool HasOpenExchange(const ClientIdentifier& client) const
    {
        return Any([&](const OpenExchange& exchange) { return exchange.client == client; });
    }

    // Nothing when no address is left.
    std::optional<IPv4Address> Choose(const HardwareAddress& client, const std::optional<IPv4Address>& requested) const
    {
        // The choice goes through four stages: the client's reservation, its own earlier lease,
        // the address it asked for, and the lowest free address of the pool. A stage that yields
        // nothing usable falls through to the next.
        const std::vector<Lease> leases = manager.GetLeases();
        // The server, an unexpired lease of another client or an open offer.
        const auto heldByAnother = [&](const IPv4Address& address) {
            // An open offer blocks the address whoever it was made to. The same hardware address
            // can have another exchange open under a shared identifier.
            if (address == serverAddress || IsOffered(address))
                return true;
            for (const Lease& lease : leases)
                if (lease.GetIPAddress() == address && !lease.IsExpired() && lease.GetHardwareAddress() != client)
                    return true;
            return false;
        };
        const std::optional<IPv4Address> reserved = ReservedFor(client);
        if (reserved && !heldByAnother(*reserved))
            return reserved;
        for (const Lease& lease : leases)
        {
            if (lease.GetHardwareAddress() != client)
                continue;
            const IPv4Address leased = lease.GetIPAddress();
            // The client may get its own lease back even after it has expired. Only its first
            // lease in the list is weighed: when that one is unusable, the loop ends without
            // trying a later one.
            if (InPool(leased) && !heldByAnother(leased) && !IsReservedForAnother(leased, client))
                return leased;
            break;
        }
        // Stricter than heldByAnother: an unexpired lease blocks the address here even when it
        // belongs to the asking client.
        const auto unexpiredAt = [&leases](const IPv4Address& address) {
            for (const Lease& lease : leases)
                if (lease.GetIPAddress() == address && !lease.IsExpired())
                    return true;
            return false;
        };
        // Passing no client makes any reservation of the address block it, the client's own
        // included. A request that fails one of these tests is dropped without an error, and the
        // pool is searched instead.
        if (requested && *requested != serverAddress && !IsReservedForAnother(*requested, std::nullopt) &&
            !unexpiredAt(*requested) && !IsOffered(*requested) && InPool(*requested) &&
            requested->GetBroadcastAddress(settings.GetSubnetMaskPrefixLength()) == settings.GetBroadcastAddress())
        {
            return requested;
        }
        for (IPv4Address address = poolStart; address <= poolEnd; address += 1)
            if (address != serverAddress && !unexpiredAt(address) && !IsReservedForAnother(address, std::nullopt) &&
                !IsOffered(address))
                return address;
        return std::nullopt;
    }

    void Sweep(std::time_t now)
    {
        // At least two seconds must pass between sweeps: after one at 100, a call at 101 does
        // nothing and a call at 102 sweeps. A clock set back gives a negative difference, so
        // sweeping pauses until the time is past the last sweep again.
        if (Seconds32(lastSweep, now) <= 1)
            return;
        std::vector<OpenExchange> kept;
        // An exchange 3 seconds old stays and one 4 seconds old goes. One whose last time lies in
        // the future, after the clock was set back, has a negative age and stays.
        for (const OpenExchange& exchange : exchanges)
            if (Seconds32(exchange.lastTime, now) <= 3)
                kept.push_back(exchange);
        exchanges = kept;
        lastSweep = now;
    }

    // Public because the fixture adds, changes and erases entries itself as it does the same to
    // the real transactions.
    std::vector<OpenExchange> exchanges;
    std::time_t lastSweep;

private:
    template <typename Predicate>
    bool Any(Predicate predicate) const
    {
        return std::any_of(exchanges.begin(), exchanges.end(), predicate);
    }
    static bool InPool(const IPv4Address& address) { return poolStart <= address && address <= poolEnd; }

    std::optional<IPv4Address> ReservedFor(const HardwareAddress& client) const
    {
        for (unsigned int i = 0; i < manager.GetAddressReservationsCount(); ++i)
            if (manager.GetAddressReservation(i).GetHardwareAddress() == client)
                return manager.GetAddressReservation(i).GetIPAddress();
        return std::nullopt;
    }
    bool IsReservedForAnother(const IPv4Address& address, const std::optional<HardwareAddress>& client) const
    {
        for (unsigned int i = 0; i < manager.GetAddressReservationsCount(); ++i)
        {
            const AddressReservation reservation = manager.GetAddressReservation(i);
            // Without a client, any reservation of the address counts; with one, the client's own
            // does not.
            if (reservation.GetIPAddress() == address && (!client || reservation.GetHardwareAddress() != *client))
                return true;
        }
        return false;
    }

    AddressManager& manager;
    Settings& settings;
};

// A seed and the clock's start.
class OpenExchangesTest : public ::testing::TestWithParam<std::tuple<unsigned int, std::time_t> >
{
protected:
    // The members are built in the order of their declaration, so settings, transactions and
    // manager exist before the model takes its references, and now is set before it serves as the
    // first sweep time.
    OpenExchangesTest()
        : clock(std::get<1>(GetParam())),
          now(std::get<1>(GetParam())),
          manager(&settings, &transactions),
          model(manager, settings, now)
    {
        settings.SetAddressManager(&manager);
        settings.SetSubnetMaskPrefixLength(24);
        settings.SetPoolStartAddress(poolStart);
        settings.SetPoolEndAddress(poolEnd);
        const ScopedEnv temp("TEMP", folder.path.c_str());
        settings.SetPreferredListeningAddress(serverAddress);
    }

    // An address of the subnet near the pool, now and then outside it.
    IPv4Address SomeAddress()
    {
        // Of the 40 possible values, the 30 from 10 to 39 lie in the pool.
        return IPv4Address(192, 168, 1, static_cast<unsigned char>(Pick(5, 44)));
    }
    // Both ends are included. All random choices draw from the one generator, so adding, removing
    // or moving a draw changes every later step of a seed's run.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // The model sweeps whenever the real transactions do; a sweep on one side only would make the
    // two sets of open exchanges drift apart.
    void Sweep()
    {
        transactions.RemoveExpiredTransactions();
        model.Sweep(now);
    }

    // Follows a DHCPDISCOVER through both sides: sweep, drop a duplicate, choose an address, open
    // the exchange. An assertion that fails leaves only this method, and Run then stops.
    void Discover()
    {
        Sweep();
        const int number = Pick(0, clientCount - 1);
        DHCPMessage discover;
        discover.SetClientHardwareAddress(Mac(number));
        if (Pick(0, 3) == 0)
            discover.Options().SetClientIdentifier(SharedIdentifier(Pick(0, sharedIdentifierCount - 1)));
        std::optional<IPv4Address> requested;
        // The assignment inside the call gives the same address to the message and to the model's
        // choice.
        if (Pick(0, 4) == 0)
            discover.Options().SetRequestedIPAddress(*(requested = SomeAddress()));
        const ClientIdentifier client = discover.GetClientIdentifier();
        const int id = Pick(0, transactionIDCount - 1);

        const bool duplicate = transactions.TransactionExistsForClient(client) || transactions.TransactionExists(id);
        ASSERT_EQ(duplicate, model.IsDuplicate(client, id));
        if (duplicate)
            return;
        // Worked out before the exchange is opened, since the new offer would itself block the
        // address.
        const std::optional<IPv4Address> expected = model.Choose(Mac(number), requested);
        std::optional<IPv4Address> chosen;
        // An AppException with code 10 is accepted as the answer that no address is left. The
        // chosen address then stays empty, and the comparison below passes only if the model found
        // none either.
        try
        {
            chosen = manager.ChooseOfferAddress(&discover);
        }
        catch (const AppException& exception)
        {
            ASSERT_EQ(exception.GetCode(), 10);
        }
        ASSERT_EQ(chosen, expected);
        if (!chosen)
            return;
        transactions.AddTransaction(id, *chosen, client);
        OpenExchange exchange{id, *chosen, client, Mac(number), now, false};
        // Now and then the offer does not go out and the exchange stays at DHCPDISCOVER.
        if (Pick(0, 4) != 0)
        {
            transactions.Transactions(id).SetLastMessageType(DHCPOFFER);
            exchange.offerSent = true;
        }
        model.exchanges.push_back(exchange);
    }

    // The client takes its offer: leased for a short or a long time.
    void Request()
    {
        Sweep();
        // Positions are collected rather than exchanges, because the one picked is also erased
        // from the model by its position.
        std::vector<std::size_t> offered;
        for (std::size_t i = 0; i < model.exchanges.size(); ++i)
            if (model.exchanges[i].offerSent)
                offered.push_back(i);
        if (offered.empty())
            return;
        const std::size_t index = offered[static_cast<std::size_t>(Pick(0, static_cast<int>(offered.size()) - 1))];
        const OpenExchange exchange = model.exchanges[index];
        // Leases of 2 and 5 seconds run out within a few clock moves, which puts expired leases
        // before the address choice; those of 3600 seconds mostly stay.
        static const int durations[] = {2, 5, 3600};
        manager.AddLease(exchange.hardwareAddress, exchange.offered, durations[Pick(0, 2)]);
        transactions.RemoveTransaction(exchange.id);
        model.exchanges.erase(model.exchanges.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // A later step of an open exchange: its offer goes out late, or another type is set.
    void Step()
    {
        Sweep();
        if (model.exchanges.empty())
            return;
        // A reference, so that the changes below reach the model's entry.
        OpenExchange& exchange =
            model.exchanges[static_cast<std::size_t>(Pick(0, static_cast<int>(model.exchanges.size()) - 1))];
        transactions.Transactions(exchange.id).SetLastMessageType(exchange.offerSent ? DHCPNAK : DHCPOFFER);
        exchange.offerSent = true;
        // Setting a message type must renew the transaction's time as well; ExpectSameState
        // compares the two. The exchange can then outlive its original 3 seconds.
        exchange.lastTime = now;
    }

    // Mostly forward by a second or two; now and then a jump forward, a clock set back a little,
    // or set back far and later right again.
    void MoveClock()
    {
        // Kinds 90 to 94 set the clock far back if it is not already so. While it is, any kind
        // from 90 up brings it right again. Kinds 95 to 99 leave the time alone when there is
        // nothing to undo.
        const int kind = Pick(0, 99);
        if (kind < 70)
            now += Pick(0, 2);
        else if (kind < 80)
            now += Pick(3, 8);
        else if (kind < 90)
            now -= Pick(1, 6);
        else if (kind < 95 && !setBackFrom)
        {
            setBackFrom = now;
            now -= Pick(1000, 5000000);
        }
        else if (setBackFrom)
        {
            // The return is measured from the time before the set-back, not from the time reached
            // since, so exchanges opened before it are again only seconds old or just run out.
            now = *setBackFrom + Pick(-2, 6);
            setBackFrom.reset();
        }
        // The clock and now must change together: the real code reads the first and the model the
        // second.
        clock.Set(now);
        Sweep();
    }

    void Release()
    {
        Sweep();
        const std::vector<Lease> leases = manager.GetLeases();
        if (!leases.empty())
            manager.ReleaseAddress(leases[static_cast<std::size_t>(Pick(0, static_cast<int>(leases.size()) - 1))].GetIPAddress());
    }

    void ChangeReservations()
    {
        // With no reservation to remove, one is added whatever the draw says.
        if (Pick(0, 1) == 0 || manager.GetAddressReservationsCount() == 0)
        {
            try
            {
                // A refused reservation needs no handling for the model, which reads the
                // reservations from the manager.
                manager.AddAddressReservation(AddressReservation(Mac(Pick(0, clientCount - 1)), SomeAddress()));
            }
            catch (const AppException&)
            {
                // A client or an address reserved already.
            }
        }
        else
        {
            manager.RemoveAddressReservation(
                static_cast<unsigned int>(Pick(0, static_cast<int>(manager.GetAddressReservationsCount()) - 1)));
        }
    }

    void ExpectSameState()
    {
        // The range covers every address that the pool or SomeAddress can yield, the highest being
        // 192.168.1.44.
        for (IPv4Address address(192, 168, 1, 0); address < IPv4Address(192, 168, 1, 50); address += 1)
            ASSERT_EQ(transactions.IsAddressOffered(address), model.IsOffered(address)) << address.ToString();
        for (int id = 0; id < transactionIDCount; ++id)
            ASSERT_EQ(transactions.TransactionExists(id), model.IsOpen(id)) << id;
        for (int number = 0; number < clientCount; ++number)
            ASSERT_EQ(transactions.TransactionExistsForClient(ClientIdentifier(Mac(number))),
                      model.HasOpenExchange(ClientIdentifier(Mac(number))));
        for (int number = 0; number < sharedIdentifierCount; ++number)
            ASSERT_EQ(transactions.TransactionExistsForClient(SharedIdentifier(number)),
                      model.HasOpenExchange(SharedIdentifier(number)));
        // Comes after the look-ups by id, which have shown that each id of the model is open on
        // the real side too.
        for (const OpenExchange& exchange : model.exchanges)
            ASSERT_EQ(transactions.Transactions(exchange.id).GetLastMessageTime(), exchange.lastTime) << exchange.id;
    }

    void Run(int steps)
    {
        random.seed(std::get<0>(GetParam()));
        // A failed assertion returns only from the method it stands in, so the loop has to ask for
        // failures itself to stop at the first step that goes wrong.
        for (int step = 0; step < steps && !HasFatalFailure(); ++step)
        {
            SCOPED_TRACE("step " + std::to_string(step) + ", time " + std::to_string(now));
            // Out of 100 steps about 45 are discovers, 17 requests, 6 later steps, 6 releases, 4
            // reservation changes and 22 clock moves.
            const int kind = Pick(0, 99);
            if (kind < 45)
                Discover();
            else if (kind < 62)
                Request();
            else if (kind < 68)
                Step();
            else if (kind < 74)
                Release();
            else if (kind < 78)
                ChangeReservations();
            else
                MoveClock();
            if (!HasFatalFailure())
                ExpectSameState();
        }
    }

    TestFolder folder;
    FakeClock clock;
    std::time_t now;
    // The time before the clock was set far back, empty while no such set-back is open.
    std::optional<std::time_t> setBackFrom;
    Settings settings;
    TransactionManager transactions;
    AddressManager manager;
    PlainModel model;
    std::mt19937 random;
};
}

TEST_P(OpenExchangesTest, IndexedLookupsSweepAndAddressChoiceMatchPlainScans)
{
    // About 660 of these steps move the clock, by roughly a second forward on average apart from
    // the far set-backs. That is enough to carry a start 50 or 200 seconds before a boundary
    // across it.
    Run(3000);
}

// Some way from the 32-bit wrap-around, just before it, and just before the low 32 bits turn
// negative.
INSTANTIATE_TEST_SUITE_P(SeedsAndStarts, OpenExchangesTest,
                         ::testing::Values(std::make_tuple(1u, std::time_t{1300000000}),
                                           std::make_tuple(2u, std::time_t{0x100000000 - 200}),
                                           std::make_tuple(3u, std::time_t{0x80000000 - 200}),
                                           std::make_tuple(4u, std::time_t{0x100000000 - 50})));
