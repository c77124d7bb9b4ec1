/*
 * Checks how a Transaction records the steps of a DHCP exchange and how TransactionManager stores,
 * finds and expires such transactions. Adding a transaction makes its ID, address and client
 * findable, and removing it by ID or by a sweep takes all three back unless another transaction
 * still holds the address or client. FakeClock supplies the time in seconds, so idle times are
 * exact. It has to be set up before the transactions whose times matter, because each is stamped
 * on creation and again on every step.
 */
#include "FakeClock.h"
#include "MessageOptions.h"
#include "TransactionManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Base address of the tests; offered + n gives further, distinct addresses.
const IPv4Address offered(192, 168, 1, 240);

// Clients differ just in the last hardware address byte, so equal arguments give equal identifiers
// and different ones do not.
ClientIdentifier Client(unsigned char last)
{
    const unsigned char bytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, last};
    return ClientIdentifier(HardwareAddress(bytes, 6, Ethernet10Mb));
}
}

TEST(TransactionTest, StartsAtDiscoverAndStepsOn)
{
    FakeClock clock(1000);
    Transaction transaction(-7, offered, Client(1));
    EXPECT_EQ(transaction.GetTransactionID(), -7);
    EXPECT_EQ(transaction.GetOfferedAddress(), offered);
    EXPECT_EQ(transaction.GetClientIdentifier(), Client(1));
    EXPECT_EQ(transaction.GetLastMessageType(), DHCPDISCOVER);
    EXPECT_EQ(transaction.GetLastMessageTime(), 1000);

    clock.Advance(2);
    transaction.SetLastMessageType(DHCPOFFER);
    EXPECT_EQ(transaction.GetLastMessageType(), DHCPOFFER);
    EXPECT_EQ(transaction.GetLastMessageTime(), 1002);
}

TEST(TransactionTest, StepOutOfOrderIsAProgrammingError)
{
    Transaction transaction(1, offered, Client(1));
    // Going from DISCOVER straight to REQUEST skips the OFFER and must end the process with
    // "lastMessageType" in its error output. The statement runs in a child process, so the other
    // tests go on.
    EXPECT_DEATH(transaction.SetLastMessageType(DHCPREQUEST), "lastMessageType");
}

TEST(TransactionManagerTest, AddFindRemove)
{
    TransactionManager manager;
    manager.AddTransaction(5, offered, Client(1));
    ASSERT_TRUE(manager.TransactionExists(5));
    EXPECT_FALSE(manager.TransactionExists(6));
    EXPECT_TRUE(manager.IsAddressOffered(offered));
    EXPECT_FALSE(manager.IsAddressOffered(offered + 1));
    EXPECT_TRUE(manager.TransactionExistsForClient(Client(1)));
    EXPECT_FALSE(manager.TransactionExistsForClient(Client(2)));
    // An empty identifier matches no stored client.
    EXPECT_FALSE(manager.TransactionExistsForClient(ClientIdentifier()));

    // Still at DISCOVER (the offer never went out), the address counts as offered.
    EXPECT_EQ(manager.Transactions(5).GetLastMessageType(), DHCPDISCOVER);

    manager.RemoveTransaction(5);
    EXPECT_FALSE(manager.TransactionExists(5));
    EXPECT_FALSE(manager.IsAddressOffered(offered));
    EXPECT_FALSE(manager.TransactionExistsForClient(Client(1)));
}

TEST(TransactionManagerTest, AddingAnExistingIdKeepsTheStoredTransaction)
{
    FakeClock clock(1000);
    TransactionManager manager;
    manager.AddTransaction(5, offered, Client(1));
    manager.Transactions(5).SetLastMessageType(DHCPOFFER);
    clock.Advance(1);
    // A second add under ID 5 must change nothing: not the address, client or step, nor the time,
    // which stays 1000 although the clock reads 1001.
    manager.AddTransaction(5, offered + 3, Client(2));

    const Transaction& kept = manager.Transactions(5);
    EXPECT_EQ(kept.GetOfferedAddress(), offered);
    EXPECT_EQ(kept.GetClientIdentifier(), Client(1));
    EXPECT_EQ(kept.GetLastMessageType(), DHCPOFFER);
    EXPECT_EQ(kept.GetLastMessageTime(), 1000);
    // The address of the ignored add must not be left marked as offered, since no transaction
    // would ever release it.
    EXPECT_FALSE(manager.IsAddressOffered(offered + 3));
}

TEST(TransactionManagerTest, TwoTransactionsOfferingOneAddressOrOfOneClient)
{
    TransactionManager manager;
    manager.AddTransaction(1, offered, Client(1));
    manager.AddTransaction(2, offered, Client(2));
    manager.AddTransaction(3, offered + 1, Client(1));
    // Address and client are each still held by another transaction, 2 and 3 respectively.
    // Dropping an entry at the first removal would free an address that is still on offer.
    manager.RemoveTransaction(1);
    EXPECT_TRUE(manager.IsAddressOffered(offered));
    EXPECT_TRUE(manager.TransactionExistsForClient(Client(1)));
    manager.RemoveTransaction(2);
    EXPECT_FALSE(manager.IsAddressOffered(offered));
    manager.RemoveTransaction(3);
    EXPECT_FALSE(manager.TransactionExistsForClient(Client(1)));
}

TEST(TransactionManagerTest, SharedRunsHoldTheOfferedAddressesWhileTheyLive)
{
    TransactionManager manager;
    manager.AddTransaction(1, offered, Client(1));
    auto runs = std::make_shared<AddressRuns>();
    runs->Add(offered + 1);  // held by someone else as well
    // Addresses already on offer enter the runs at once, not just those added later.
    manager.ShareOfferedAddresses(runs);
    EXPECT_TRUE(runs->Contains(offered));

    manager.AddTransaction(2, offered + 1, Client(2));
    manager.AddTransaction(3, offered + 2, Client(3));
    // Transactions 1, 2 and 3 hold offered to offered + 2, so the first free address is offered +
    // 3.
    EXPECT_EQ(runs->FirstFreeFrom(offered), offered + 3);
    // offered + 1 was added twice, by the test and by transaction 2. This removal takes back one
    // hold, and the address stays in the runs.
    manager.RemoveTransaction(2);
    EXPECT_TRUE(runs->Contains(offered + 1));
    manager.RemoveTransaction(1);
    EXPECT_EQ(runs->FirstFreeFrom(offered), offered);

    // Gone runs are no longer fed.
    runs.reset();
    // Adding and removing must keep working once the runs are gone, and transaction 3 stays
    // stored.
    manager.AddTransaction(4, offered + 4, Client(4));
    manager.RemoveTransaction(4);
    EXPECT_TRUE(manager.TransactionExists(3));
}

TEST(TransactionManagerTest, SweepRemovesOnlyTransactionsIdleForMoreThanThreeSeconds)
{
    FakeClock clock(1000);
    TransactionManager manager;
    manager.AddTransaction(1, offered, Client(1));  // idle 4 s at the sweep
    clock.Advance(1);
    manager.AddTransaction(2, offered + 1, Client(2));  // idle 3 s at the sweep
    clock.Advance(3);
    // The sweep runs at 1004, with the transactions stamped 1000 and 1001. The limit is strict:
    // idle for exactly 3 s survives.
    manager.RemoveExpiredTransactions();
    EXPECT_FALSE(manager.TransactionExists(1));
    EXPECT_FALSE(manager.IsAddressOffered(offered));
    EXPECT_TRUE(manager.TransactionExists(2));
}

TEST(TransactionManagerTest, SweepsAreMoreThanOneSecondApart)
{
    FakeClock clock(1000);
    TransactionManager manager;
    manager.AddTransaction(1, offered, Client(1));
    clock.Advance(3);
    manager.RemoveExpiredTransactions();  // sweeps; idle 3 s survives
    ASSERT_TRUE(manager.TransactionExists(1));
    clock.Advance(1);
    manager.RemoveExpiredTransactions();  // a second after the last sweep: none
    ASSERT_TRUE(manager.TransactionExists(1));
    clock.Advance(1);
    // At 1005 the last sweep, at 1003, is two seconds back, so this one runs and finds the
    // transaction idle for 5 s.
    manager.RemoveExpiredTransactions();
    EXPECT_FALSE(manager.TransactionExists(1));
}

TEST(TransactionManagerTest, NothingIsSweptWhileTheClockStandsBehindTheStoredTimes)
{
    FakeClock clock(100000);
    TransactionManager manager;
    manager.AddTransaction(1, offered, Client(1));
    // The difference is now -50000. Read as unsigned it would look like a huge idle time and
    // remove a live transaction.
    clock.Set(50000);  // set back: all differences negative
    manager.RemoveExpiredTransactions();
    EXPECT_TRUE(manager.TransactionExists(1));
    // Back past the stored time, the transaction is idle for 10 s and goes.
    clock.Set(100010);
    manager.RemoveExpiredTransactions();
    EXPECT_FALSE(manager.TransactionExists(1));
}

TEST(TransactionManagerTest, TimesWrapAroundTheThirtyTwoBitBoundary)
{
    FakeClock clock(0x7FFFFFFE);
    TransactionManager manager;
    manager.AddTransaction(1, offered, Client(1));
    // The clock now reads 0x80000003, which is negative as a signed 32-bit value. The difference
    // taken modulo 2^32 is still 5, so the transaction expires.
    clock.Advance(5);  // beyond 2^31 - 1
    manager.RemoveExpiredTransactions();
    EXPECT_FALSE(manager.TransactionExists(1));
}

TEST(TransactionManagerTest, AStepOfTheExchangePutsOffItsSweep)
{
    FakeClock clock(1000);
    TransactionManager manager;
    manager.AddTransaction(1, offered, Client(1));
    manager.AddTransaction(2, offered + 1, Client(2));
    clock.Advance(3);
    // Transactions() gives access to the stored object, so this step moves its time to 1003. At
    // 1007 it has been idle for 4 s and is swept.
    manager.Transactions(1).SetLastMessageType(DHCPOFFER);
    clock.Advance(1);
    manager.RemoveExpiredTransactions();  // 1 idle 1 s, 2 idle 4 s
    EXPECT_TRUE(manager.TransactionExists(1));
    EXPECT_FALSE(manager.TransactionExists(2));
    clock.Advance(3);
    manager.RemoveExpiredTransactions();
    EXPECT_FALSE(manager.TransactionExists(1));
}

// Idle times are read as signed 32-bit numbers. Transaction 1 is idle for 2^31 s, which reads as
// -2^31 and is kept; transaction 2 is idle for 2^31 - 1 s, the largest positive value, and is
// removed.
TEST(TransactionManagerTest, IdleForTwoToTheThirtyOneSecondsReadsAsTheClockSetBack)
{
    const std::time_t sweepTime = 0x90000000LL;
    // The manager is created 3 s before the sweep time, so the minimum gap between sweeps cannot
    // hold the sweep back even if it is counted from creation.
    FakeClock clock(sweepTime - 3);
    TransactionManager manager;
    clock.Set(sweepTime - 0x80000000LL);
    manager.AddTransaction(1, offered, Client(1));
    clock.Advance(1);
    manager.AddTransaction(2, offered + 1, Client(2));
    clock.Set(sweepTime);
    manager.RemoveExpiredTransactions();
    EXPECT_TRUE(manager.TransactionExists(1));
    EXPECT_FALSE(manager.TransactionExists(2));
}

TEST(TransactionManagerTest, AStepOfACopyLeavesTheStoredTransactionAsItWas)
{
    FakeClock clock(1000);
    TransactionManager manager;
    manager.AddTransaction(1, offered, Client(1));
    // Declared as a value, not a reference, so the step below changes just the copy.
    Transaction copy = manager.Transactions(1);
    clock.Advance(4);
    copy.SetLastMessageType(DHCPOFFER);
    EXPECT_EQ(copy.GetLastMessageTime(), 1004);
    EXPECT_EQ(manager.Transactions(1).GetLastMessageType(), DHCPDISCOVER);
    // The stored transaction still carries the time 1000 and is idle for 4 s at 1004. The copy's
    // newer time does not save it.
    manager.RemoveExpiredTransactions();
    EXPECT_FALSE(manager.TransactionExists(1));
}
