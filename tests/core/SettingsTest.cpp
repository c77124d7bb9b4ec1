/*
 * Drives the settings through their text file: values are set or loaded, saved as lines of key and
 * value, and compared with what the getters or the file then hold. Reservations live in the
 * address manager, so settings and manager are linked before a test starts. A load can succeed,
 * apply the good lines and still raise 31 for bad ones, or raise another error for a file or pool
 * it can't use; several tests set a value that differs from the default first, to tell "left
 * alone" from "reset". File tests also check that a failed save keeps the former content.
 */
#include "AddressManager.h"
#include "ErrorCodes.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Tools.h"
#include "TransactionManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace
{
// The exact content saved for new settings, order and line ends included. The second DNS address,
// the listening address and the licence switch have no line here, as they are zero or off; the
// other switches are written even when False.
const char* const defaultLines =
    "PoolStartAddress 192.168.1.240\r\n"
    "PoolEndAddress 192.168.1.254\r\n"
    "SubnetMask 255.255.255.0\r\n"
    "DefaultGateway 192.168.1.1\r\n"
    "DNSAddress1 192.168.1.1\r\n"
    "LeaseDuration 3600\r\n"
    "MinimizeToSystemTray False\r\n"
    "LoggingEnabled False\r\n"
    "LogIgnoredDHCPMessages False\r\n"
    "LogFilePath \"log.txt\"\r\n"
    "LogEvent_ServerStart True\r\n"
    "LogEvent_ServerStop True\r\n"
    "LogEvent_DHCPDiscoverReceived True\r\n"
    "LogEvent_DHCPRequestReceived True\r\n"
    "LogEvent_DHCPOfferSent True\r\n"
    "LogEvent_DHCPAckSent True\r\n"
    "LogEvent_DHCPNakSent True\r\n"
    "LogEvent_DHCPInformReceived True\r\n"
    "LogEvent_DHCPReleaseReceived True\r\n";

const char* const minimalPool =
    "PoolStartAddress 10.0.0.10\r\n"
    "PoolEndAddress 10.0.0.20\r\n"
    "SubnetMask 255.255.255.0\r\n";

// Addresses differ in the last byte only: 0x5f gives 00:11:22:33:44:5f.
HardwareAddress Mac(unsigned char last)
{
    const unsigned char bytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, last};
    return HardwareAddress(bytes, 6, Ethernet10Mb);
}

class SettingsTest : public ::testing::Test
{
protected:
    // The link goes both ways: the manager gets the settings, and the settings get the manager
    // through which they reach the reservations.
    SettingsTest() : manager(&settings, &transactions) { settings.SetAddressManager(&manager); }

    // Loads the content and gives the code the load raised, 0 for none.
    int Load(const std::string& content)
    {
        // The file stays in the folder after the load, so a test can look at what the load did to
        // it.
        const std::string fileName = folder.Write("settings.cfg", content);
        return AppErrorCode([&] { settings.Load(fileName); });
    }
    void Reserve(unsigned char last, const IPv4Address& address)
    {
        manager.AddAddressReservation(AddressReservation(Mac(last), address));
    }

    // The order matters: members are built from top to bottom, so the settings and transactions
    // exist before the manager that takes their addresses, and they outlive it.
    TestFolder folder;
    Settings settings;
    TransactionManager transactions;
    AddressManager manager;
};
}

TEST_F(SettingsTest, NewSettingsHoldTheDefaults)
{
    EXPECT_EQ(settings.GetPoolStartAddress(), IPv4Address(192, 168, 1, 240));
    EXPECT_EQ(settings.GetPoolEndAddress(), IPv4Address(192, 168, 1, 254));
    EXPECT_EQ(settings.GetSubnetMask(), IPv4Address(255, 255, 255, 0));
    // Follows from the pool and the mask and has no line in the file: 192.168.1.x with a 24-bit
    // mask ends in 255.
    EXPECT_EQ(settings.GetBroadcastAddress(), IPv4Address(192, 168, 1, 255));
    EXPECT_EQ(settings.GetDefaultGateway(), IPv4Address(192, 168, 1, 1));
    EXPECT_EQ(settings.GetDNSAddress1(), IPv4Address(192, 168, 1, 1));
    // A zero address stands for one that is not set.
    EXPECT_TRUE(settings.GetDNSAddress2().IsZero());
    EXPECT_TRUE(settings.GetPreferredListeningAddress().IsZero());
    EXPECT_EQ(settings.GetLeaseDuration(), 3600);
    EXPECT_TRUE(settings.GetAdditionalOptions().empty());
    EXPECT_FALSE(settings.GetLicenseAgreementAccepted());
    EXPECT_FALSE(settings.GetMinimizeToSystemTray());
    EXPECT_FALSE(settings.GetLoggingEnabled());
    EXPECT_FALSE(settings.GetLogIgnoredDHCPMessages());
    EXPECT_EQ(settings.GetLogFilePath(), "log.txt");
    for (int type = 0; type < LogItem::EVENT_TYPE_COUNT; ++type)
        EXPECT_TRUE(settings.GetLogEventEnabled(type));
    EXPECT_TRUE(settings.IsValid());
}

TEST_F(SettingsTest, SetDefaultsDropsReservationsAndKeepsTheListeningAddress)
{
    const ScopedEnv temp("TEMP", folder.path.c_str());
    settings.SetPreferredListeningAddress(IPv4Address(192, 168, 1, 7));
    // More than one reservation, as a loop that removes an entry and still steps forward would
    // leave some behind.
    for (unsigned char i = 1; i <= 3; ++i)
        Reserve(i, IPv4Address(192, 168, 1, i));
    settings.SetLeaseDuration(60);
    settings.SetLicenseAgreementAccepted(true);
    settings.SetDefaults();
    EXPECT_EQ(manager.GetAddressReservationsCount(), 0u);
    // The one value set above that outlives the reset; the lease duration and the licence switch
    // go back.
    EXPECT_EQ(settings.GetPreferredListeningAddress(), IPv4Address(192, 168, 1, 7));
    EXPECT_EQ(settings.GetLeaseDuration(), 3600);
    EXPECT_FALSE(settings.GetLicenseAgreementAccepted());
}

TEST_F(SettingsTest, IsValid)
{
    const struct
    {
        IPv4Address start;
        IPv4Address end;
        unsigned char prefixLength;
        bool valid;
    } cases[] = {
        {IPv4Address(192, 168, 1, 240), IPv4Address(192, 168, 1, 255), 24, false},
        {IPv4Address(192, 168, 1, 240), IPv4Address(192, 168, 2, 10), 24, false},
        {IPv4Address(192, 168, 1, 240), IPv4Address(192, 168, 2, 10), 16, true},
        {IPv4Address(192, 168, 1, 250), IPv4Address(192, 168, 1, 240), 24, false},
        {IPv4Address(192, 168, 1, 240), IPv4Address(192, 168, 1, 240), 24, true},
        {IPv4Address(192, 168, 1, 240), IPv4Address(192, 168, 1, 240), 32, false},
    };
    for (const auto& c : cases)
    {
        // The setters take values that don't fit together; only IsValid judges the combination, so
        // start, end and mask can be changed one after the other.
        settings.SetPoolStartAddress(c.start);
        settings.SetPoolEndAddress(c.end);
        settings.SetSubnetMaskPrefixLength(c.prefixLength);
        EXPECT_EQ(settings.IsValid(), c.valid) << c.start.ToString() << " " << c.end.ToString();
    }

    settings.SetDefaults();
    Reserve(1, IPv4Address(192, 168, 1, 5));
    // A reservation on the broadcast address doesn't make the settings invalid, unlike a pool that
    // ends there.
    Reserve(2, IPv4Address(192, 168, 1, 255));
    EXPECT_TRUE(settings.IsValid());
    // This pool is valid by itself under the 24-bit mask, so the refusal below can only come from
    // the reservations.
    settings.SetPoolStartAddress(IPv4Address(192, 168, 2, 1));
    settings.SetPoolEndAddress(IPv4Address(192, 168, 2, 9));
    EXPECT_FALSE(settings.IsValid());  // the reservations now lie in another subnet
}

TEST_F(SettingsTest, LogEventKeysAndSwitches)
{
    EXPECT_EQ(Settings::GetLogEventKey(0), "LogEvent_ServerStart");
    EXPECT_EQ(Settings::GetLogEventKey(5), "LogEvent_DHCPAckSent");
    EXPECT_EQ(Settings::GetLogEventKey(8), "LogEvent_DHCPReleaseReceived");
    // Numbers past the last event type, and negative ones, share one fallback key instead of
    // reading outside the names.
    EXPECT_EQ(Settings::GetLogEventKey(9), "LogEvent_Other");
    EXPECT_EQ(Settings::GetLogEventKey(-1), "LogEvent_Other");

    settings.SetLogEventEnabled(DHCPAckSent, false);
    EXPECT_FALSE(settings.GetLogEventEnabled(DHCPAckSent));
    // The neighbouring switch must stay on.
    EXPECT_TRUE(settings.GetLogEventEnabled(DHCPNakSent));
    // No switch outside the event types.
    settings.SetLogEventEnabled(9, true);
    settings.SetLogEventEnabled(-1, true);
    EXPECT_FALSE(settings.GetLogEventEnabled(9));
    EXPECT_FALSE(settings.GetLogEventEnabled(-1));
}

TEST_F(SettingsTest, DefaultsSaveAsNineteenLinesAndLoadBack)
{
    settings.Save(folder.Path("settings.cfg"));
    EXPECT_EQ(TestFolder::Read(folder.Path("settings.cfg")), defaultLines);

    // Three changes of different kinds, so that the load has something to put back, including an
    // address that was cleared.
    settings.SetPoolStartAddress(IPv4Address(192, 168, 1, 241));
    settings.SetDNSAddress1(IPv4Address());
    settings.SetLogEventEnabled(ServerStop, false);
    EXPECT_EQ(Load(defaultLines), 0);
    EXPECT_EQ(settings.GetPoolStartAddress(), IPv4Address(192, 168, 1, 240));
    EXPECT_EQ(settings.GetDNSAddress1(), IPv4Address(192, 168, 1, 1));
    EXPECT_TRUE(settings.GetLogEventEnabled(ServerStop));
}

TEST_F(SettingsTest, EveryKeyIsReadAndWrittenAsStored)
{
    const ScopedEnv temp("TEMP", folder.path.c_str());
    const auto address = [](IPv4Address value) { return value.ToString(); };
    const auto word = [](bool value) { return std::string(value ? "True" : "False"); };
    // Gives a function to be called after the load. The type is captured by value, because the
    // parameter is gone by then; the rest is captured by reference and outlives the table.
    const auto event = [&](int type) { return [&, type] { return word(settings.GetLogEventEnabled(type)); }; };
    const struct
    {
        const char* key;
        const char* value;
        std::function<std::string()> loaded;
        const char* expected;
    } cases[] = {
        {"PoolStartAddress", "10.0.0.11", [&] { return address(settings.GetPoolStartAddress()); }, "10.0.0.11"},
        {"PoolEndAddress", "10.0.0.19", [&] { return address(settings.GetPoolEndAddress()); }, "10.0.0.19"},
        {"SubnetMask", "255.255.0.0", [&] { return std::to_string(settings.GetSubnetMaskPrefixLength()); }, "16"},
        {"DefaultGateway", "10.0.0.2", [&] { return address(settings.GetDefaultGateway()); }, "10.0.0.2"},
        {"DNSAddress1", "10.0.0.3", [&] { return address(settings.GetDNSAddress1()); }, "10.0.0.3"},
        {"DNSAddress2", "10.0.0.4", [&] { return address(settings.GetDNSAddress2()); }, "10.0.0.4"},
        {"LeaseDuration", "7200", [&] { return std::to_string(settings.GetLeaseDuration()); }, "7200"},
        {"PreferredListeningAddress", "10.0.0.1", [&] { return address(settings.GetPreferredListeningAddress()); },
         "10.0.0.1"},
        {"AdditionalOption", "4 192 168 1 100",
         [&] {
             // The checked access raises an exception if the load dropped the option, where plain
             // indexing would be undefined.
             const RawOption& option = settings.GetAdditionalOptions().at(0);
             return option.GetCodeString() + "/" + option.GetDataString();
         },
         "4/192 168 1 100"},
        {"AddressReservation", "00:11:22:33:44:5f 10.0.0.5",
         [&] {
             const AddressReservation reservation = manager.GetAddressReservation(0);
             return reservation.GetHardwareAddress().ToString() + "/" + reservation.GetIPAddress().ToString();
         },
         "00:11:22:33:44:5f/10.0.0.5"},
        {"LicenseAgreementAccepted", "True", [&] { return word(settings.GetLicenseAgreementAccepted()); }, "True"},
        {"MinimizeToSystemTray", "True", [&] { return word(settings.GetMinimizeToSystemTray()); }, "True"},
        {"LoggingEnabled", "True", [&] { return word(settings.GetLoggingEnabled()); }, "True"},
        {"LogIgnoredDHCPMessages", "True", [&] { return word(settings.GetLogIgnoredDHCPMessages()); }, "True"},
        {"LogFilePath", "\"/var/log/a b.txt\"", [&] { return settings.GetLogFilePath(); }, "/var/log/a b.txt"},
        {"LogEvent_ServerStart", "False", event(ServerStart), "False"},
        {"LogEvent_ServerStop", "False", event(ServerStop), "False"},
        {"LogEvent_DHCPDiscoverReceived", "False", event(DHCPDiscoverReceived), "False"},
        {"LogEvent_DHCPRequestReceived", "False", event(DHCPRequestReceived), "False"},
        {"LogEvent_DHCPOfferSent", "False", event(DHCPOfferSent), "False"},
        {"LogEvent_DHCPAckSent", "False", event(DHCPAckSent), "False"},
        {"LogEvent_DHCPNakSent", "False", event(DHCPNakSent), "False"},
        {"LogEvent_DHCPInformReceived", "False", event(DHCPInformReceived), "False"},
        {"LogEvent_DHCPReleaseReceived", "False", event(DHCPReleaseReceived), "False"},
    };
    for (const auto& c : cases)
    {
        // Clears what the row before has loaded, apart from the listening address, which a reset
        // keeps.
        settings.SetDefaults();
        const std::string line = std::string(c.key) + " " + c.value + "\r\n";
        ASSERT_EQ(Load(minimalPool + line), 0) << line;
        EXPECT_EQ(c.loaded(), c.expected) << line;
        settings.Save(folder.Path("saved.cfg"));
        // The line break put in front lets the search match at the start of a line only, the first
        // line of the file included.
        EXPECT_NE(("\n" + TestFolder::Read(folder.Path("saved.cfg"))).find("\n" + line), std::string::npos) << line;
    }
}

TEST_F(SettingsTest, EverySettingRoundTrips)
{
    const ScopedEnv temp("TEMP", folder.path.c_str());
    settings.SetLicenseAgreementAccepted(true);
    settings.SetPoolStartAddress(IPv4Address(10, 1, 0, 5));
    settings.SetPoolEndAddress(IPv4Address(10, 1, 3, 200));
    settings.SetSubnetMaskPrefixLength(22);
    // A zero gateway is saved by leaving its line out, as checked below.
    settings.SetDefaultGateway(IPv4Address());
    settings.SetDNSAddress2(IPv4Address(8, 8, 8, 8));
    // The largest value of a signed 32-bit number.
    settings.SetLeaseDuration(2147483647);
    settings.SetPreferredListeningAddress(IPv4Address(10, 1, 0, 1));
    settings.GetAdditionalOptions().emplace_back("4", "192 168 1 100");
    settings.GetAdditionalOptions().emplace_back("200", "7");
    Reserve(0x5f, IPv4Address(10, 1, 2, 20));
    settings.SetMinimizeToSystemTray(true);
    settings.SetLoggingEnabled(true);
    settings.SetLogIgnoredDHCPMessages(true);
    // The path is cleaned: the doubled slash becomes one and the question mark goes, while the two
    // spaces stay.
    settings.SetLogFilePath("/var/log/my  logs//z?.txt");
    settings.SetLogEventEnabled(DHCPOfferSent, false);
    settings.Save(folder.Path("settings.cfg"));

    const std::string saved = TestFolder::Read(folder.Path("settings.cfg"));
    // Position 0 means that the file begins with these lines, the licence switch ahead of the
    // pool.
    EXPECT_EQ(saved.find("LicenseAgreementAccepted True\r\nPoolStartAddress 10.1.0.5\r\n"), 0u);
    EXPECT_NE(saved.find("\r\nAdditionalOption 4 192 168 1 100\r\nAdditionalOption 200 7\r\n"
                         "AddressReservation 00:11:22:33:44:5f 10.1.2.20\r\nMinimizeToSystemTray True\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("\r\nLogFilePath \"/var/log/my  logs/z.txt\"\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("DefaultGateway"), std::string::npos);

    // A second set of objects, so that a value missing from the file can't be covered by what the
    // first set still holds.
    Settings loaded;
    TransactionManager otherTransactions;
    AddressManager otherManager(&loaded, &otherTransactions);
    loaded.SetAddressManager(&otherManager);
    loaded.Load(folder.Path("settings.cfg"));
    loaded.Save(folder.Path("again.cfg"));
    // Saving what was loaded must give the same bytes, so nothing is lost or changed on the way,
    // whichever key it belongs to.
    EXPECT_EQ(TestFolder::Read(folder.Path("again.cfg")), saved);
    EXPECT_EQ(loaded.GetPreferredListeningAddress(), IPv4Address(10, 1, 0, 1));
    EXPECT_EQ(loaded.GetLeaseDuration(), 2147483647);
}

TEST_F(SettingsTest, SaveFailureRaisesFileWritingError)
{
    // The parent folder does not exist, so no file can be created there.
    EXPECT_APP_ERROR(settings.Save(folder.Path("missing/settings.cfg")), 41);
    // A directory now has the name of the settings file, so the save can't put a file in its
    // place.
    mkdir(folder.Path("settings.cfg").c_str(), 0700);
    EXPECT_APP_ERROR(settings.Save(folder.Path("settings.cfg")), 41);
}

TEST_F(SettingsTest, WriteFailureLeavesTheFormerFileWhole)
{
    const std::string fileName = folder.Path("settings.cfg");
    settings.Save(fileName);
    settings.SetLeaseDuration(60);
    int code = 0;
    {
        // The first three lines take 32 + 30 + 26 = 88 bytes, so a limit of 100 cuts the fourth.
        // The object lives only for this block, which ends before the checks read the file.
        const FileSizeLimit limit(100);  // a few lines past the pool start, then the writing fails
        try
        {
            settings.Save(fileName);
        }
        catch (const AppException& e)
        {
            code = e.GetCode();
        }
    }
    EXPECT_EQ(code, 41);
    // The lease duration of 60 must not show up: the former content stays complete, not partly
    // overwritten.
    EXPECT_EQ(TestFolder::Read(fileName), defaultLines);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);  // no temporary file
}

TEST_F(SettingsTest, ASettingsFileThatIsNotARegularFileIsNotRead)
{
    const std::string fileName = folder.Path("settings.cfg");
    // A directory, a pipe and a link to an endless device. Opening a pipe to read can wait for a
    // writer, and /dev/zero never reaches an end, so a load that went on to read could hang.
    const std::function<void()> makers[] = {
        [&] { std::filesystem::create_directory(fileName); },
        [&] { ASSERT_EQ(mkfifo(fileName.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink("/dev/zero", fileName); },
    };
    for (const auto& make : makers)
    {
        // Removes whatever the round before made; a link is removed itself, not its target.
        std::filesystem::remove_all(fileName);
        make();
        // Looks at the link and not at what it points to, so the check after the load notices if
        // the link was replaced.
        const auto type = std::filesystem::symlink_status(fileName).type();
        // Neither the default nor a value from a file, so 77 afterwards shows that the load
        // changed nothing here.
        settings.SetLeaseDuration(77);
        EXPECT_EQ(AppErrorCode([&] { settings.Load(fileName); }), 39) << static_cast<int>(type);
        EXPECT_EQ(settings.GetLeaseDuration(), 77);
        EXPECT_EQ(std::filesystem::symlink_status(fileName).type(), type);
    }
}

TEST_F(SettingsTest, ASettingsFileTheUserMayNotWriteIsLeftWhole)
{
    const std::string fileName = folder.Path("settings.cfg");
    const std::string unixLines = "PoolStartAddress 10.0.0.10\nPoolEndAddress 10.0.0.20\nSubnetMask 255.255.255.0\n"
                                  "LoggingEnabled True\n";
    // The folder is handed over as well, so that the file's own mode is what stands in the way of
    // the save.
    HandToUnprivilegedUser(folder.path);
    for (const std::string& content : {std::string(defaultLines), unixLines})
    {
        // The file of the round before is read-only, so it is removed, not written over.
        std::filesystem::remove(fileName);
        folder.Write("settings.cfg", content);
        HandToUnprivilegedUser(fileName);
        chmod(fileName.c_str(), 0444);
        settings.SetLeaseDuration(60);
        // Run without privileges because root may write to a file whatever its mode says.
        EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { settings.Save(fileName); }), 41);
        EXPECT_EQ(TestFolder::Read(fileName), content);
    }
    // Converting the line ends would write it: the load ends there and applies nothing.
    EXPECT_EQ(RunAsUnprivilegedUser([&] {
                  // The switch is read in the same call and folded into the result: 99 would mean
                  // that the file's LoggingEnabled was applied before the load failed.
                  const int code = AppErrorCode([&] { settings.Load(fileName); });
                  return settings.GetLoggingEnabled() ? 99 : code;
              }),
              41);
    EXPECT_EQ(TestFolder::Read(fileName), unixLines);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

TEST_F(SettingsTest, LoadsWithSomeBadLines)
{
    const struct
    {
        std::string lines;
        int code;
    } cases[] = {
        {"LeaseDuration 3600 7200\r\n", 31},
        {"LeaseDuration -5\r\n", 31},
        {"LoggingEnabled yes\r\n", 31},
        {"Foo\r\n", 31},
        {"Foo 1\r\n", 0},
        {"   \r\n\r\n", 0},
        {"AdditionalOption 4\r\n", 31},
        {"AdditionalOption 4 300\r\n", 31},
        {"SubnetMask 255.0.255.0\r\n", 31},
        {"LogFilePath \"a\r\n", 31},
        {"LogFilePath My  Logs\r\n", 31},
        {"AddressReservation 00:11:22:33:44:55\r\n", 31},
        {"AddressReservation 00:11:22:33:44 10.0.0.3\r\n", 31},
        {"LoggingEnabled " + std::string(10240, 'x') + "\r\n", 31},
    };
    for (const auto& c : cases)
    {
        settings.SetDefaults();
        // No good line in the table sets the duration, so 77 must survive, also after the two bad
        // LeaseDuration lines.
        settings.SetLeaseDuration(77);
        // The message is cut to 40 characters because one case is more than 10,000 long.
        EXPECT_EQ(Load(minimalPool + c.lines), c.code) << c.lines.substr(0, 40);
        EXPECT_EQ(settings.GetPoolStartAddress(), IPv4Address(10, 0, 0, 10));
        EXPECT_EQ(settings.GetLeaseDuration(), 77);
        EXPECT_FALSE(settings.GetLoggingEnabled());
        EXPECT_TRUE(settings.GetAdditionalOptions().empty());
        EXPECT_EQ(manager.GetAddressReservationsCount(), 0u);
    }
}

TEST_F(SettingsTest, LoadAppliesWhatTheFileSays)
{
    // The file below has no line for this address, and the load then sets it to zero instead of
    // keeping it.
    settings.SetDNSAddress1(IPv4Address(1, 1, 1, 1));
    // Words for switches are read in any case, spaces around key and value are skipped, and an
    // unknown key may have several values without making the load fail.
    EXPECT_EQ(Load(std::string(minimalPool) + "LoggingEnabled TRUE\r\nLogEvent_DHCPNakSent fAlSe\r\n"
                   "AdditionalOption 4 192 168 1 100\r\nLeaseDuration 60\r\nLeaseDuration 0120\r\n"
                   "  PreferredListeningAddress   10.0.0.1  \r\n"
                   "LogFilePath \"D:\\My  Logs\\a.txt\"\r\nUnknownKey with several values\r\n"),
              0);
    EXPECT_TRUE(settings.GetDNSAddress1().IsZero());
    EXPECT_TRUE(settings.GetLoggingEnabled());
    EXPECT_FALSE(settings.GetLogEventEnabled(DHCPNakSent));
    // The later of the two lines wins, and the leading zero doesn't make it octal, which would
    // give 80.
    EXPECT_EQ(settings.GetLeaseDuration(), 120);
    EXPECT_EQ(settings.GetPreferredListeningAddress(), IPv4Address(10, 0, 0, 1));
    // Backslashes become slashes, and the quotes keep the doubled space.
    EXPECT_EQ(settings.GetLogFilePath(), "D:/My  Logs/a.txt");
    ASSERT_EQ(settings.GetAdditionalOptions().size(), 1u);
    EXPECT_EQ(settings.GetAdditionalOptions()[0].GetDataString(), "192 168 1 100");

    // Without quotes the path goes through the same cleaning.
    EXPECT_EQ(Load(std::string(minimalPool) + "LogFilePath D:/logs//a?.txt\r\n"), 0);
    EXPECT_EQ(settings.GetLogFilePath(), "D:/logs/a.txt");
    // An empty pair of quotes is a valid value and clears the path; it is not a bad line.
    EXPECT_EQ(Load(std::string(minimalPool) + "LogFilePath \"\"\r\n"), 0);
    EXPECT_EQ(settings.GetLogFilePath(), "");
}

TEST_F(SettingsTest, APathWithControlCharactersStaysOnItsLine)
{
    // Written as it stands, this path would end its line early and leave a second one that turns
    // logging on.
    settings.SetLogFilePath("/tmp/a.txt\r\nLoggingEnabled True");
    settings.Save(folder.Path("settings.cfg"));
    const std::string saved = TestFolder::Read(folder.Path("settings.cfg"));
    // As many lines as the defaults give, so the path added none.
    EXPECT_EQ(Tools::CountCharacter(saved, '\n'), 19u);
    EXPECT_NE(saved.find("\r\nLogFilePath \"/tmp/a.txtLoggingEnabled True\"\r\n"), std::string::npos);

    // The tab, the lone carriage return and the character 0x1F are dropped, which leaves abc.txt;
    // the carriage return alone doesn't end the line.
    EXPECT_EQ(Load(std::string(minimalPool) + "LogFilePath a\tb\rc\x1F.txt\r\n"), 0);
    EXPECT_EQ(settings.GetLogFilePath(), "abc.txt");
    EXPECT_FALSE(settings.GetLoggingEnabled());
}

TEST_F(SettingsTest, RefusedReservationsAreBadLines)
{
    EXPECT_EQ(Load(std::string(minimalPool) + "AddressReservation 00:11:22:33:44:55 10.0.0.3\r\n"
                   "AddressReservation 00:11:22:33:44:55 10.0.0.4\r\n"
                   "AddressReservation 00:11:22:33:44:66 10.0.1.4\r\n"
                   "AddressReservation 00:11:22:33:44:77 10.0.0.5\r\n"),
              31);
    ASSERT_EQ(manager.GetAddressReservationsCount(), 2u);
    // The second entry is the fourth line of the file, which shows that the refused ones left no
    // gap.
    EXPECT_EQ(manager.GetAddressReservation(1).GetIPAddress(), IPv4Address(10, 0, 0, 5));
}

TEST_F(SettingsTest, FileWithoutAUsablePoolLoadsNothingButTheSwitches)
{
    const std::string start = "PoolStartAddress 10.0.0.10\r\n";
    const std::string end = "PoolEndAddress 10.0.0.20\r\n";
    const std::string mask = "SubnetMask 255.255.0.0\r\n";
    // Good lines that would each change something, so a value that stays shows that the load held
    // it back.
    const std::string rest = "DNSAddress1 10.0.0.1\r\nLeaseDuration 60\r\nLoggingEnabled True\r\n"
                             "LogEvent_DHCPAckSent False\r\nLogFilePath x.txt\r\n"
                             "AddressReservation 00:11:22:33:44:55 10.0.0.3\r\nAdditionalOption 4 1\r\n";
    // In turn: a start that can't be read, a zero start, no start, no end, a zero end and no mask.
    const std::string files[] = {
        "PoolStartAddress 192.168.1.300\r\n" + end + mask + rest,
        "PoolStartAddress 0.0.0.0\r\n" + end + mask + rest,
        end + mask + rest,
        start + mask + rest,
        start + "PoolEndAddress 0.0.0.0\r\n" + mask + rest,
        start + end + rest,
    };
    for (const std::string& file : files)
    {
        settings.SetDefaults();
        // Differs from the default 254, so 250 afterwards proves that the old values were kept and
        // not reset.
        settings.SetPoolEndAddress(IPv4Address(192, 168, 1, 250));
        EXPECT_EQ(Load(file), 30) << file;
        EXPECT_EQ(settings.GetPoolStartAddress(), IPv4Address(192, 168, 1, 240)) << file;
        EXPECT_EQ(settings.GetPoolEndAddress(), IPv4Address(192, 168, 1, 250)) << file;
        EXPECT_EQ(settings.GetSubnetMaskPrefixLength(), 24) << file;
        EXPECT_EQ(settings.GetDNSAddress1(), IPv4Address(192, 168, 1, 1)) << file;
        EXPECT_EQ(settings.GetLeaseDuration(), 3600) << file;
        EXPECT_TRUE(settings.GetAdditionalOptions().empty()) << file;
        EXPECT_EQ(manager.GetAddressReservationsCount(), 0u) << file;
        // The switches and the path are stored as they are read.
        EXPECT_TRUE(settings.GetLoggingEnabled()) << file;
        EXPECT_FALSE(settings.GetLogEventEnabled(DHCPAckSent)) << file;
        EXPECT_EQ(settings.GetLogFilePath(), "x.txt") << file;
    }
}

TEST_F(SettingsTest, InvalidValuesRestoreTheDefaults)
{
    // The pool is complete here, but its end is the broadcast address of the subnet. The code is
    // 30 again, yet the outcome differs from a file with no usable pool: the settings go back to
    // the defaults, the switches included.
    EXPECT_EQ(Load("LicenseAgreementAccepted True\r\nPoolStartAddress 10.0.0.10\r\nPoolEndAddress 10.0.0.255\r\n"
                   "SubnetMask 255.255.255.0\r\nPreferredListeningAddress 10.0.0.1\r\nLoggingEnabled True\r\n"
                   "AddressReservation 00:11:22:33:44:55 10.0.0.3\r\n"),
              30);
    EXPECT_EQ(settings.GetPoolStartAddress(), IPv4Address(192, 168, 1, 240));
    // Comes from the refused file and stays, since the reset to the defaults doesn't touch this
    // address.
    EXPECT_EQ(settings.GetPreferredListeningAddress(), IPv4Address(10, 0, 0, 1));
    EXPECT_EQ(manager.GetAddressReservationsCount(), 0u);
    EXPECT_FALSE(settings.GetLicenseAgreementAccepted());
    EXPECT_FALSE(settings.GetLoggingEnabled());
}

TEST_F(SettingsTest, LineEndsAreMadeWindowsFirst)
{
    // The load rewrites the file itself with Windows line ends; the last line has no line end and
    // gets none, but is still read.
    EXPECT_EQ(Load("PoolStartAddress 10.0.0.10\nPoolEndAddress 10.0.0.20\nSubnetMask 255.255.255.0"), 0);
    EXPECT_EQ(TestFolder::Read(folder.Path("settings.cfg")),
              "PoolStartAddress 10.0.0.10\r\nPoolEndAddress 10.0.0.20\r\nSubnetMask 255.255.255.0");
    EXPECT_EQ(settings.GetSubnetMaskPrefixLength(), 24);

    settings.SetLoggingEnabled(true);
    // A file without a single line end is refused, whether it is empty or holds one line, and a
    // missing file has its own code.
    EXPECT_EQ(Load(""), 42);
    EXPECT_EQ(Load("PoolStartAddress 10.0.0.10"), 42);
    EXPECT_APP_ERROR(settings.Load(folder.Path("missing.cfg")), 32);
    // The switch is off by default, so finding it on shows that none of the three failures reset
    // or changed it.
    EXPECT_TRUE(settings.GetLoggingEnabled());
}
