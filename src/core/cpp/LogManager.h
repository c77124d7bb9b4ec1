#pragma once

#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "LogItem.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class Settings;

// The event log: the items recorded while the program runs, and the saving thread that appends
// the new ones to the log file every two seconds while it runs.
class LogManager
{
public:
    explicit LogManager(Settings* settings);
    // Stops a running saving thread, with its last save.
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // Records the event when logging, its event type and (for an ignored message) the logging
    // of ignored messages are on. Raises 34 when the list cannot be locked.
    void AddLogItem(int eventType, HardwareAddress* clientHardwareAddress, IPv4Address* ipAddress,
                    bool messageIgnored);
    // Copies of the items from fromIndex on; the caller deletes the list. Raises 34.
    // Precondition: fromIndex is at most the number of items.
    std::vector<LogItem>* GetLogItems(unsigned int fromIndex);
    // Precondition: not running.
    void StartSavingThread();
    // Waits for the saving thread and saves once more; raises 34. Precondition: running.
    void StopSavingThread();
    bool IsSavingThreadRunning() const;

private:
    // Appends the lines of the items not yet written; lines that cannot be written stay due.
    void SaveLogItems();
    static void SavingThreadProc(LogManager* manager);
    std::unique_lock<std::mutex> WaitForLogItemsMutex();

    Settings* settings;
    // A deque, so that adding an item never moves the others.
    std::deque<LogItem> logItems;
    std::atomic<bool> savingThreadRunning;
    std::uint32_t savingThreadSleepTime;
    std::int32_t lastSavedLogItemIndex;
    std::uint32_t savingThreadTickCount;
    std::uint32_t savingThreadTicksPerSave;
    std::thread savingThread;
    std::thread::id savingThreadID;
    std::mutex logItemsMutex;
};
