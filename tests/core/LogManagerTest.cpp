/*
 * Checks which events LogManager records and how its saving thread appends them to the log file.
 * AddLogItem filters by the switches in Settings and keeps the item in memory; the thread writes
 * the items not yet saved, and stopping it includes a last save. The position of the next unsaved
 * item outlives a run, so lines are neither repeated after a restart nor lost after a failed
 * write. That lets the tests start and stop the thread at once and then read the file without
 * waiting.
 */
#include "LogManager.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace
{
HardwareAddress mac("00:1a:2b:4d:5e:6f");
IPv4Address address(192, 168, 1, 240);

class LogManagerTest : public ::testing::Test
{
protected:
    // logFile is built from folder, so folder has to be declared before it.
    LogManagerTest() : logFile(folder.Path("log.txt")), manager(&settings)
    {
        settings.SetLoggingEnabled(true);
        settings.SetLogFilePath(logFile);
    }

    std::vector<LogItem> Items(unsigned int fromIndex = 0)
    {
        // GetLogItems returns a new vector that the caller must delete.
        const std::unique_ptr<std::vector<LogItem> > items(manager.GetLogItems(fromIndex));
        return *items;
    }
    // The lines of the log file without their time stamps.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        const std::string content = TestFolder::Read(logFile);
        for (std::size_t start = 0; start < content.size();)
        {
            const std::size_t end = content.find("\r\n", start);
            // EXPECT_NE does not leave the function, so the break below is needed to keep npos out
            // of the arithmetic.
            EXPECT_NE(end, std::string::npos) << "a line without CR LF";
            if (end == std::string::npos)
                break;
            // The stamp takes 19 characters, as in "2011-03-13 07:06:40", and ": " two more, so
            // the text starts at 21.
            lines.push_back(content.substr(start + 21, end - start - 21));
            start = end + 2;
        }
        return lines;
    }
    void Discover(bool ignored) { manager.AddLogItem(DHCPDiscoverReceived, &mac, nullptr, ignored); }

    TestFolder folder;
    std::string logFile;
    Settings settings;
    LogManager manager;
};
}

TEST_F(LogManagerTest, SwitchesDecideWhatIsRecorded)
{
    settings.SetLoggingEnabled(false);
    Discover(false);
    EXPECT_TRUE(Items().empty());

    settings.SetLoggingEnabled(true);
    settings.SetLogEventEnabled(DHCPAckSent, false);
    manager.AddLogItem(DHCPAckSent, &mac, &address, false);
    // Ignored messages are off at this point, so this one is dropped. The two recorded items are
    // the next call and the one after the switch is turned on.
    Discover(true);
    Discover(false);
    settings.SetLogIgnoredDHCPMessages(true);
    Discover(true);
    manager.AddLogItem(9, nullptr, nullptr, false);  // no switch: not recorded

    const std::vector<LogItem> items = Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].ToString().substr(21), "DHCP Discover received, message ignored, client hardware address = "
                                              "00:1a:2b:4d:5e:6f");
    // The argument is the index of the first item wanted, and an index equal to the count gives an
    // empty list.
    EXPECT_EQ(Items(1).size(), 1u);
    EXPECT_TRUE(Items(2).empty());
}

TEST_F(LogManagerTest, RunStoppedAtOnceWritesEveryLineInOrder)
{
    // Added before the thread starts, this item must be written too, and first.
    manager.AddLogItem(ServerStart, nullptr, &address, false);
    manager.StartSavingThread();
    EXPECT_TRUE(manager.IsSavingThreadRunning());
    manager.AddLogItem(DHCPOfferSent, &mac, &address, false);
    manager.AddLogItem(ServerStop, nullptr, nullptr, false);
    manager.StopSavingThread();
    EXPECT_FALSE(manager.IsSavingThreadRunning());
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Server start, listening IP address = 192.168.1.240",
                           "DHCP Offer sent, client hardware address = 00:1a:2b:4d:5e:6f, offered IP address = "
                           "192.168.1.240",
                           "Server stop",
                       }));

    // A second run appends after the first and writes nothing twice.
    manager.StartSavingThread();
    manager.AddLogItem(ServerStop, nullptr, nullptr, false);
    manager.StopSavingThread();
    EXPECT_EQ(Lines().size(), 4u);
}

TEST_F(LogManagerTest, NothingNewLeavesTheFileUntouched)
{
    manager.StartSavingThread();
    manager.StopSavingThread();
    EXPECT_FALSE(Tools::FileExists(logFile));

    Discover(false);
    manager.StartSavingThread();
    manager.StopSavingThread();
    ASSERT_TRUE(Tools::FileExists(logFile));
    // The item is still in memory but already counts as saved, so another run must not bring the
    // file back.
    std::remove(logFile.c_str());
    manager.StartSavingThread();
    manager.StopSavingThread();
    EXPECT_FALSE(Tools::FileExists(logFile));
}

TEST_F(LogManagerTest, SavesWhileRunning)
{
    manager.StartSavingThread();
    Discover(false);
    // Waits up to 100 * 100 ms = 10 s for a save that happens without a stop.
    for (int i = 0; i < 100 && !Tools::FileExists(logFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Lines().size(), 1u);
    manager.StopSavingThread();
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(LogManagerTest, LinesThatCouldNotBeWrittenStayDue)
{
    settings.SetLogFilePath(folder.Path("missing/log.txt"));
    manager.StartSavingThread();
    Discover(false);
    manager.StopSavingThread();
    // The failed save neither raises an error nor drops the item.
    EXPECT_EQ(Items().size(), 1u);

    // A FIFO without a reader is not waited for.
    mkfifo(folder.Path("fifo").c_str(), 0600);
    // Opening a FIFO for writing normally blocks until a reader comes, and StopSavingThread would
    // then never return.
    settings.SetLogFilePath(folder.Path("fifo"));
    manager.StartSavingThread();
    manager.StopSavingThread();

    // Both items are due now: the one that failed twice and the new one, in the order they were
    // added.
    settings.SetLogFilePath(logFile);
    manager.StartSavingThread();
    manager.AddLogItem(ServerStop, nullptr, nullptr, false);
    manager.StopSavingThread();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"DHCP Discover received, client hardware address = 00:1a:2b:4d:5e:6f",
                                                 "Server stop"}));
}

TEST_F(LogManagerTest, AFailedWriteLeavesNoPieceOfALine)
{
    Discover(false);
    Discover(false);
    // The two added bytes are CR LF. Here a line has 21 + 67 + 2 = 90 bytes, so the limit is 135:
    // the second line fits only halfway and must leave nothing behind.
    const std::size_t lineLength = Items()[0].ToString().size() + 2;
    {
        const FileSizeLimit limit(lineLength + lineLength / 2);  // room for one line and a half
        manager.StartSavingThread();
        manager.StopSavingThread();
    }
    EXPECT_EQ(TestFolder::Read(logFile).size(), lineLength);

    // Only the second line is still due; writing both again would give three.
    manager.StartSavingThread();
    manager.StopSavingThread();
    EXPECT_EQ(Lines(), std::vector<std::string>(2, "DHCP Discover received, client hardware address = 00:1a:2b:4d:5e:6f"));
}

TEST_F(LogManagerTest, DestructionStopsTheSavingThreadWithItsLastSave)
{
    {
        // This manager writes to the same file because it shares the settings. Leaving the block
        // without a stop makes the destructor do the last save.
        LogManager running(&settings);
        running.StartSavingThread();
        running.AddLogItem(ServerStop, nullptr, nullptr, false);
    }
    EXPECT_EQ(Lines(), std::vector<std::string>{"Server stop"});
}
