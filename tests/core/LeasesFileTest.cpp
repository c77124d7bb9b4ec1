/*
 * Checks how AddressManager writes its leases to a file and reads them back, including what
 * happens when either fails. In memory the list is a group of lease records; on disk each 0x0A
 * byte is preceded by an added 0x0D, which loading takes out again. A failed load raises an error
 * code and keeps the list, while a failed save is silent and keeps the former file. File names are
 * either passed in or derived from the TEMP folder and the preferred listening address, whose
 * change also triggers a load.
 */
#include "AddressManager.h"
#include "ErrorCodes.h"
#include "FakeClock.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Tools.h"
#include "TransactionManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using Bytes = std::vector<unsigned char>;

namespace
{
const HardwareAddress mac("00:11:22:33:44:55");

// The stored form of one lease: start 1300000000, 3600 s, 00:11:22:33:44:55, 192.168.1.240.
const std::string storedLease("\x2E\x00\x00\x00"
                              "\x08\x00\x00\x00\x00\x6D\x7C\x4D\x00\x00\x00\x00"
                              "\x08\x00\x00\x00\x10\x0E\x00\x00\x00\x00\x00\x00"
                              "\x0D\x0A\x00\x00\x00\x01\x00\x00\x00\x00\x11\x22\x33\x44\x55"
                              "\x04\x00\x00\x00\xC0\xA8\x01\xF0",
                              51);

// The order of the members matters: the clock is replaced before the manager is built, and the
// manager, which holds pointers to the settings and transactions and may save when destroyed, goes
// before them.
class LeasesFileTest : public ::testing::Test
{
protected:
    LeasesFileTest() : clock(1300000000), manager(&settings, &transactions)
    {
        settings.SetAddressManager(&manager);
    }

    std::vector<IPv4Address> Addresses() const
    {
        std::vector<IPv4Address> addresses;
        for (const Lease& lease : manager.GetLeases())
            addresses.push_back(lease.GetIPAddress());
        return addresses;
    }
    void AddLeases(unsigned char count)
    {
        for (unsigned char i = 0; i < count; ++i)
            manager.AddLease(mac, IPv4Address(192, 168, 1, static_cast<unsigned char>(240 + i)), 3600);
    }

    TestFolder folder;
    FakeClock clock;
    Settings settings;
    TransactionManager transactions;
    AddressManager manager;
};
}

TEST_F(LeasesFileTest, EmptyListIsAnEmptyFile)
{
    manager.SaveLeases(folder.Path("leases"));
    EXPECT_EQ(TestFolder::Read(folder.Path("leases")), "");
    AddLeases(1);
    // A file of no bytes is a valid empty list: loading it succeeds and drops the lease just
    // added.
    manager.LoadLeases(folder.Path("leases"));
    EXPECT_EQ(manager.GetLeasesCount(), 0u);
}

TEST_F(LeasesFileTest, OneLeaseIsStoredAsFiftyOneBytes)
{
    manager.AddLease(mac, IPv4Address(192, 168, 1, 240), 3600);
    EXPECT_EQ(manager.SerializeLeases().size(), 50u);
    manager.SaveLeases(folder.Path("leases"));
    EXPECT_EQ(TestFolder::Read(folder.Path("leases")), storedLease);

    // The time moves on and the lease is removed before loading, so the lease found afterwards
    // comes from the file and still counts from its stored start: 3600 - 100 = 3500.
    clock.Advance(100);
    manager.RemoveLease(IPv4Address(192, 168, 1, 240));
    manager.LoadLeases(folder.Path("leases"));
    ASSERT_EQ(manager.GetLeasesCount(), 1u);
    const Lease lease = manager.GetLease(0);
    EXPECT_EQ(lease.GetRemainingTime(), 3500);
    EXPECT_EQ(lease.GetHardwareAddress(), mac);
    EXPECT_EQ(lease.GetIPAddress(), IPv4Address(192, 168, 1, 240));
}

TEST_F(LeasesFileTest, CarriageReturnsAndEndOfFileBytesReadBackWhole)
{
    // 0x0D just before 0x0A inside the start time, an address ending with 0x1A, an expired lease.
    clock.Set(0x0A0D00);
    // The start is stored as 00 0D 0A 00 and becomes 00 0D 0D 0A 00 on disk. Loading must take out
    // just one 0x0D, or the record would lose a byte of its own.
    manager.AddLease(mac, IPv4Address(192, 168, 1, 26), 3600);
    clock.Set(1300000000);
    manager.AddLease(mac, IPv4Address(192, 168, 1, 27), 3600);
    // A second lease for the same address replaces the first, which is why three leases are
    // expected at the end and not four.
    manager.AddLease(mac, IPv4Address(192, 168, 1, 27), 3600);
    manager.ReleaseAddress(IPv4Address(192, 168, 1, 27));
    manager.AddLease(mac, IPv4Address(192, 168, 1, 28), 60);
    const Bytes content = manager.SerializeLeases();

    manager.SaveLeases(folder.Path("leases"));
    // With one lease gone from memory, the bytes can match again only if the file was really read.
    manager.RemoveLease(IPv4Address(192, 168, 1, 26));
    manager.LoadLeases(folder.Path("leases"));
    EXPECT_EQ(manager.SerializeLeases(), content);
    ASSERT_EQ(manager.GetLeasesCount(), 3u);
    EXPECT_TRUE(manager.GetLease(0).IsExpired());
    EXPECT_TRUE(manager.GetLease(1).IsExpired());
    EXPECT_FALSE(manager.GetLease(2).IsExpired());
}

// Parsing keeps duplicates that AddLease would merge. Removing the address once takes out a single
// record, so the other one still holds the address.
TEST_F(LeasesFileTest, RecordsOfOneAddressAreAllKept)
{
    const Bytes record = Lease(mac, IPv4Address(192, 168, 1, 240), 3600).Serialize();
    manager.ParseLeases(Serializable::SerializeGroup({record, record}));
    EXPECT_EQ(manager.GetLeasesCount(), 2u);
    EXPECT_FALSE(manager.IsAddressAvailable(IPv4Address(192, 168, 1, 240)));
    manager.RemoveLease(IPv4Address(192, 168, 1, 240));
    EXPECT_FALSE(manager.IsAddressAvailable(IPv4Address(192, 168, 1, 240)));
}

TEST_F(LeasesFileTest, FailedLoadsLeaveTheListAsItWas)
{
    AddLeases(2);
    // The first 40 of 51 bytes. Placed after a whole record, they show that a good start of a file
    // is not taken over when the rest is broken.
    const std::string cutShort = storedLease.substr(0, 40);
    // No byte 0x0A in it, so its stored form is the content itself.
    const Bytes record = Serializable::SerializeGroup({Bytes(8), Bytes(8), {1, 0, 0, 0, 1, 2, 3, 4, 5}});
    const Bytes content = Serializable::SerializeGroup({record});
    const std::string threeItems(content.begin(), content.end());
    // Opening a FIFO for reading normally waits for a writer. The load must report an error here
    // instead of hanging.
    mkfifo(folder.Path("fifo").c_str(), 0600);
    mkdir(folder.Path("folder").c_str(), 0700);
    const struct
    {
        std::string fileName;
        int code;
    } cases[] = {
        {folder.Path("missing"), 32},
        {folder.Write("cut", storedLease + cutShort), 40},
        {folder.Write("three", threeItems), 40},
        {folder.Write("one", "\x01"), 40},
        {folder.Write("three-bytes", std::string("\x01\x00\x00", 3)), 40},
        {folder.Path("folder"), 39},
        {folder.Path("fifo"), 39},
    };
    for (const auto& c : cases)
    {
        // The "cut" file begins with one readable lease, so a count of 2 proves that the list is
        // replaced only after the whole file has been parsed.
        EXPECT_APP_ERROR(manager.LoadLeases(c.fileName), c.code);
        EXPECT_EQ(manager.GetLeasesCount(), 2u) << c.fileName;
    }
}

TEST_F(LeasesFileTest, NewListeningAddressWithoutAFileKeepsTheLeases)
{
    // TEMP must be set before the listening address changes, since the file name is built from
    // both.
    const ScopedEnv temp("TEMP", folder.path.c_str());
    AddLeases(3);
    // The change tries to load the file for 10.0.0.5. A missing file, code 32 when loaded
    // directly, is accepted here and leaves the list alone.
    settings.SetPreferredListeningAddress(IPv4Address(10, 0, 0, 5));
    EXPECT_EQ(manager.GetLeasesCount(), 3u);
    manager.SaveLeases();
    const std::string fileName = folder.Path("zorvik_leases_10.0.0.5.dat");
    EXPECT_EQ(TestFolder::Read(fileName).size(), 3 * storedLease.size());

    // With the file present, its leases replace the list.
    manager.RemoveLease(IPv4Address(192, 168, 1, 240));
    // Removing .240 and adding it again takes it out of first place. The order checked below can
    // therefore only come from the file, which is loaded although the address is the same as
    // before.
    AddLeases(1);
    settings.SetPreferredListeningAddress(IPv4Address(10, 0, 0, 5));
    EXPECT_EQ(Addresses(), (std::vector<IPv4Address>{IPv4Address(192, 168, 1, 240), IPv4Address(192, 168, 1, 241),
                                                      IPv4Address(192, 168, 1, 242)}));

    // Other load errors reach the caller.
    mkdir(folder.Path("zorvik_leases_10.0.0.6.dat").c_str(), 0700);
    EXPECT_APP_ERROR(settings.SetPreferredListeningAddress(IPv4Address(10, 0, 0, 6)), 39);
}

TEST_F(LeasesFileTest, SaveIntoAMissingFolderReportsNothing)
{
    AddLeases(1);
    manager.SaveLeases(folder.Path("missing/leases"));
    EXPECT_FALSE(Tools::FileExists(folder.Path("missing")));
    EXPECT_EQ(manager.GetLeasesCount(), 1u);
}

TEST_F(LeasesFileTest, WriteFailureReportsNothingAndLeavesTheFormerFileWhole)
{
    AddLeases(1);
    const std::string fileName = folder.Path("leases");
    manager.SaveLeases(fileName);
    // Three leases need 3 * 51 = 153 bytes, more than the 100 allowed below. The limit has its own
    // block so that it ends before the checks.
    AddLeases(3);
    {
        const FileSizeLimit limit(100);
        manager.SaveLeases(fileName);
    }
    EXPECT_EQ(TestFolder::Read(fileName), storedLease);
    EXPECT_EQ(manager.GetLeasesCount(), 3u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);  // no temporary file
}

TEST_F(LeasesFileTest, StartUpFileAndTheSaveAtTheEnd)
{
    folder.Write("leases.dat", storedLease);
    const ScopedEnv temp("TEMP", folder.path.c_str());
    {
        Settings otherSettings;
        AddressManager loaded(&otherSettings, &transactions);
        otherSettings.SetAddressManager(&loaded);
        // The constructor has already loaded leases.dat from the TEMP folder; no load is called
        // here.
        EXPECT_EQ(loaded.GetLeasesCount(), 1u);
        loaded.SetLeasesFileName(folder.Path("unsaved"));
    }  // no preferred listening address: nothing written
    EXPECT_FALSE(Tools::FileExists(folder.Path("unsaved")));
    {
        Settings otherSettings;
        AddressManager loaded(&otherSettings, &transactions);
        otherSettings.SetAddressManager(&loaded);
        otherSettings.SetPreferredListeningAddress(IPv4Address(10, 0, 0, 7));
    }
    EXPECT_EQ(TestFolder::Read(folder.Path("zorvik_leases_10.0.0.7.dat")), storedLease);
}
