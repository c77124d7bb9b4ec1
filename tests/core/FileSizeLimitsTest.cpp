// Stored files that cannot be held: one larger than the program could have written is refused
// unread, one larger than the memory left is a reading error; either way 40, nothing changed.
#include "AddressManager.h"
#include "ErrorCodes.h"
#include "Serializable.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Tools.h"
#include "TransactionManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace
{
constexpr std::uint64_t MiB = 1 << 20;

class FileSizeLimitsTest : public ::testing::Test
{
protected:
    FileSizeLimitsTest() : manager(&settings, &transactions)
    {
        settings.SetAddressManager(&manager);
        manager.AddLease(HardwareAddress("00:11:22:33:44:55"), IPv4Address("192.168.1.240"), 3600);
    }

    // The start, then zeros up to the size, taking no room on the disk.
    std::string SparseFile(const std::string& name, const std::string& start, std::uint64_t size) const
    {
        const std::string path = folder.Write(name, start);
        if (truncate(path.c_str(), static_cast<off_t>(size)) != 0)
            ADD_FAILURE() << "cannot make " << path << " " << size << " bytes long";
        return path;
    }

    static std::uint64_t Size(const std::string& path)
    {
        struct stat status{};
        return stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    }

    // What a failed load must leave as it was.
    bool Unchanged() const
    {
        return !settings.GetLoggingEnabled() && settings.GetPoolStartAddress() == IPv4Address("192.168.1.240") &&
               manager.GetAddressReservationsCount() == 0 && manager.GetLeasesCount() == 1;
    }

    TestFolder folder;
    Settings settings;
    TransactionManager transactions;
    AddressManager manager;
};
}

TEST_F(FileSizeLimitsTest, AFileLargerThanTheProgramCouldHaveWrittenIsRefusedUnread)
{
    const std::uint64_t settingsSize = Settings::MAX_FILE_SIZE + 1;
    const std::string settingsFile = SparseFile("settings.cfg", "LoggingEnabled True\n", settingsSize);
    const std::string leasesFile = SparseFile("leases.dat", "", AddressManager::MAX_LEASES_FILE_SIZE + 1);

    EXPECT_APP_ERROR(settings.Load(settingsFile), 40);
    EXPECT_APP_ERROR(Tools::DetectEOL(settingsFile, Settings::MAX_FILE_SIZE), 40);
    EXPECT_APP_ERROR(Tools::ConvertFileToWindowsEOL(settingsFile, Settings::MAX_FILE_SIZE), 40);
    EXPECT_APP_ERROR(manager.LoadLeases(leasesFile), 40);
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(Size(settingsFile), settingsSize);
}

// Each load runs in a child process with 128 MiB of address space to spare: the file, its
// lines or what it decodes to do not fit there.
TEST_F(FileSizeLimitsTest, AFileTooLargeForTheMemoryLeftIsAReadingError)
{
#ifdef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer's shadow memory cannot live under an address-space limit";
#endif
    // Half a million reservations in a /8 subnet: the lines fit, the reservations do not.
    std::string reservations = "LoggingEnabled True\r\nPoolStartAddress 10.0.0.10\r\nPoolEndAddress 10.0.0.20\r\n"
                               "SubnetMask 255.0.0.0\r\n";
    char line[80];
    for (unsigned int i = 0; i < 500000; ++i)
    {
        std::snprintf(line, sizeof line, "AddressReservation 02:00:00:%02x:%02x:%02x 10.%u.%u.%u\r\n", i >> 16 & 0xFF,
                      i >> 8 & 0xFF, i & 0xFF, i >> 16 & 0xFF, i >> 8 & 0xFF, i & 0xFF);
        reservations += line;
    }
    // A quarter of a million leases: the content decodes within the room, the list does not fit.
    std::string leases;
    for (std::uint32_t i = 0; i < 250000; ++i)
    {
        const unsigned char bytes[6] = {2, 0, 0, static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(i >> 8),
                                        static_cast<unsigned char>(i)};
        const IPv4Address address(10, static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(i >> 8),
                                  static_cast<unsigned char>(i));
        for (const unsigned char byte : Serializable::SerializeGroup({Lease(HardwareAddress(bytes, 6, 1), address, 3600).Serialize()}))
        {
            if (byte == '\n')
                leases += '\r';
            leases += static_cast<char>(byte);
        }
    }

    const std::string hugeSettings = SparseFile("huge.cfg", "LoggingEnabled True\r\n", 512 * MiB);
    const std::string unixSettings = SparseFile("unix.cfg", "LoggingEnabled True\n", 80 * MiB);
    const std::string longLine = SparseFile("long-line.cfg", "LoggingEnabled True\r\n", 80 * MiB);
    const std::string manyReservations = folder.Write("reservations.cfg", reservations);
    const std::string hugeLeases = SparseFile("huge.dat", "", 512 * MiB);
    const std::string zeroLeases = SparseFile("zeros.dat", "", 80 * MiB);
    const std::string manyLeases = folder.Write("many.dat", leases);
    const struct
    {
        const char* what;
        std::function<void()> load;
    } cases[] = {
        {"settings file", [&] { settings.Load(hugeSettings); }},
        {"line-end detection", [&] { Tools::DetectEOL(hugeSettings, Settings::MAX_FILE_SIZE); }},
        {"line-end conversion", [&] { Tools::ConvertFileToWindowsEOL(unixSettings, Settings::MAX_FILE_SIZE); }},
        {"settings line", [&] { settings.Load(longLine); }},
        {"settings reservations", [&] { settings.Load(manyReservations); }},
        {"leases file", [&] { manager.LoadLeases(hugeLeases); }},
        {"leases content", [&] { manager.LoadLeases(zeroLeases); }},
        {"lease list", [&] { manager.LoadLeases(manyLeases); }},
    };
    for (const auto& c : cases)
    {
        const int code = RunWithMemoryRoom(128 * MiB, [&] {
            const int loadCode = AppErrorCode(c.load);
            return Unchanged() ? loadCode : 99;
        });
        EXPECT_EQ(code, 40) << c.what << (code == 99 ? ": something changed" : "");
    }
    EXPECT_EQ(Size(unixSettings), 80 * MiB);
    EXPECT_EQ(TestFolder::Read(manyReservations), reservations);
}
