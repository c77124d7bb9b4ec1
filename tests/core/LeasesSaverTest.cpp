/*
 * Checks when the list of leases is written to its file and what the file then holds. The tests
 * call the save and load methods of an AddressManager directly, and the last one lets a running
 * LeasesSaver do the writing. Results are read from the disk: whether the file exists, and how
 * many stored leases its size amounts to. The fixture builds a new folder, clock and manager for
 * each test, so no lease or file carries over.
 */
#include "AddressManager.h"
#include "FakeClock.h"
#include "LeasesSaver.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Tools.h"
#include "TransactionManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace
{
const HardwareAddress mac("00:11:22:33:44:55");
const IPv4Address first(192, 168, 1, 240);
const IPv4Address second(192, 168, 1, 241);
// A record of a lease with a 6-byte hardware address, with its count, in the stored form.
constexpr std::size_t storedLeaseSize = 51;
}

// Makes a change while a save writes, where the receive thread may make one.
class AddressManagerTestAccess
{
public:
    static void AfterLeasesCopied(AddressManager& manager, std::function<void()> change)
    {
        manager.afterLeasesCopied = std::move(change);
    }
};

namespace
{
class LeasesSaverTest : public ::testing::Test
{
protected:
    LeasesSaverTest() : clock(1300000000), manager(&settings, &transactions)
    {
        settings.SetAddressManager(&manager);
    }

    std::size_t StoredLeases(const std::string& fileName) const
    {
        // The division drops a remainder: 102 bytes give 2 leases, and 60 bytes give 1. A missing
        // file reads as empty and counts as 0, so a 0 alone does not show that a file was written.
        return TestFolder::Read(fileName).size() / storedLeaseSize;
    }

    // Waits (generously: only a failing test waits it out) until the file holds count leases.
    bool WaitForStoredLeases(const std::string& fileName, std::size_t count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The count must match exactly, so a wait for 1 after a removal is not satisfied by a file
        // that still holds 2.
        while (!Tools::FileExists(fileName) || StoredLeases(fileName) != count)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    TestFolder folder;
    FakeClock clock;
    Settings settings;
    TransactionManager transactions;
    // Declared after settings and transactions, whose addresses it is given, and so destroyed
    // before them.
    AddressManager manager;
};
}

TEST_F(LeasesSaverTest, OnlyAChangedListIsSaved)
{
    const std::string fileName = folder.Path("leases");
    manager.SetLeasesFileName(fileName);
    struct Step
    {
        const char* what;
        std::function<void()> action;
        bool written;
        std::size_t stored;
    };
    // The steps share one list, so their order matters. Releasing a lease keeps it in the file
    // (still 2); only removing it lowers the count to 1. The count is not looked at where no write
    // is expected.
    const std::vector<Step> steps = {
        {"a new name, whose file may not hold the list", [] {}, true, 0},
        {"nothing changed", [] {}, false, 0},
        {"a lease added", [&] { manager.AddLease(mac, first, 3600); }, true, 1},
        {"a second lease", [&] { manager.AddLease(mac, second, 3600); }, true, 2},
        {"an address without a lease released", [&] { manager.ReleaseAddress(IPv4Address(10, 0, 0, 1)); }, false, 0},
        {"a lease released", [&] { manager.ReleaseAddress(first); }, true, 2},
        {"an address without a lease removed", [&] { manager.RemoveLease(IPv4Address(10, 0, 0, 1)); }, false, 0},
        {"a lease expired with time", [&] { clock.Advance(7200); }, false, 0},
        {"a lease removed", [&] { manager.RemoveLease(first); }, true, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // With the file gone, its presence after the step can only come from that step's save.
        std::remove(fileName.c_str());
        step.action();
        manager.SaveLeasesIfChanged();
        ASSERT_EQ(Tools::FileExists(fileName), step.written);
        if (step.written)
        {
            EXPECT_EQ(StoredLeases(fileName), step.stored);
        }
    }

    // The list of the file just loaded is not written back; a change after it is.
    manager.SaveLeases();
    manager.LoadLeases();
    std::remove(fileName.c_str());
    manager.SaveLeasesIfChanged();
    EXPECT_FALSE(Tools::FileExists(fileName));
    // One lease was left in the list that was saved and loaded, so this one makes 2.
    manager.AddLease(mac, first, 3600);
    manager.SaveLeasesIfChanged();
    EXPECT_EQ(StoredLeases(fileName), 2u);
}

TEST_F(LeasesSaverTest, AListCopiedInPartsIsSavedWholeInOrder)
{
    IPv4Address address(10, 0, 0, 1);
    for (int i = 0; i < 5000; ++i, address += 1)
        manager.AddLease(mac, address, 3600);
    const std::vector<Lease> before = manager.GetLeases();
    manager.SetLeasesFileName(folder.Path("leases"));
    manager.SaveLeasesIfChanged();
    // This lease comes after the save, so loading must drop it again: equal sizes show that the
    // list came from the file.
    manager.AddLease(mac, first, 3600);
    manager.LoadLeases();
    const std::vector<Lease> after = manager.GetLeases();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(after[i].GetIPAddress(), before[i].GetIPAddress()) << i;
}

TEST_F(LeasesSaverTest, AChangeMadeWhileASaveWritesIsWrittenByTheNextSave)
{
    const std::string fileName = folder.Path("leases");
    manager.SetLeasesFileName(fileName);
    manager.AddLease(mac, first, 3600);
    AddressManagerTestAccess::AfterLeasesCopied(manager, [this] { manager.AddLease(mac, second, 3600); });
    manager.SaveLeasesIfChanged();
    EXPECT_EQ(StoredLeases(fileName), 1u);
    AddressManagerTestAccess::AfterLeasesCopied(manager, nullptr);
    // This writes only if the change made during the previous save still counts as unsaved.
    manager.SaveLeasesIfChanged();
    EXPECT_EQ(StoredLeases(fileName), 2u);
}

TEST_F(LeasesSaverTest, AFailedSaveIsDoneAgainNextTime)
{
    const std::string fileName = folder.Path("missing/leases");
    manager.SetLeasesFileName(fileName);
    manager.AddLease(mac, first, 3600);
    manager.SaveLeasesIfChanged();
    EXPECT_FALSE(Tools::FileExists(fileName));
    manager.SaveLeases();
    EXPECT_FALSE(Tools::FileExists(fileName));

    Tools::MakeDirectory(folder.Path("missing"));
    // Nothing has changed since the failed saves, so a file appears only if they left the list
    // marked as unsaved.
    manager.SaveLeasesIfChanged();
    EXPECT_EQ(StoredLeases(fileName), 1u);
}

TEST_F(LeasesSaverTest, WhileRunningTheSaverWritesEachChangeAndRetriesAFailedWrite)
{
    const std::string fileName = folder.Path("missing/leases");
    manager.SetLeasesFileName(fileName);
    LeasesSaver saver(&manager, std::chrono::milliseconds(10));
    saver.Start();
    EXPECT_TRUE(saver.IsRunning());
    manager.AddLease(mac, first, 3600);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few failed turns
    Tools::MakeDirectory(folder.Path("missing"));
    EXPECT_TRUE(WaitForStoredLeases(fileName, 1));
    manager.AddLease(mac, second, 3600);
    EXPECT_TRUE(WaitForStoredLeases(fileName, 2));
    saver.Stop();
    EXPECT_FALSE(saver.IsRunning());

    // It starts again after a stop, and its destructor stops it.
    saver.Start();
    // The file held 2 leases before the stop, so reaching 1 shows that the restarted saver wrote
    // it.
    manager.RemoveLease(first);
    EXPECT_TRUE(WaitForStoredLeases(fileName, 1));
}
