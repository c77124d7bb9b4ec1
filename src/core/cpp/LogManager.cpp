/*
 * Collects log items in memory and appends the new ones to the log file from a background thread.
 * AddLogItem filters by the settings and adds to the end of the list under logItemsMutex;
 * SaveLogItems copies the unsaved tail under the same lock and writes it after releasing the lock,
 * so slow file access does not hold up logging. StopSavingThread joins the thread before its own
 * save, which keeps two saves from running at once.
 */
#include "LogManager.h"

#include "AppException.h"
#include "Assert.h"
#include "LogFile.h"
#include "Settings.h"
#include "Tools.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace
{
constexpr std::uint32_t savingPeriod = 2000;
}

// The tick count per save is 2000 / 500 = 4, and max keeps it at 1 or more because
// SavingThreadProc divides by it. Members are initialised in the order of their declaration, so
// savingThreadSleepTime has to stay declared before savingThreadTicksPerSave.
LogManager::LogManager(Settings* settings)
    : settings(settings),
      savingThreadRunning(false),
      savingThreadSleepTime(500),
      lastSavedLogItemIndex(-1),
      savingThreadTickCount(0),
      savingThreadTicksPerSave(std::max<std::uint32_t>(1, savingPeriod / savingThreadSleepTime))
{
    ZORVIK_ASSERT(settings != nullptr);
}

LogManager::~LogManager()
{
    try
    {
        if (savingThreadRunning)
            StopSavingThread();
    }
    catch (...)
    {
        // Nothing may leave a destructor; the items are lost with the program anyway.
    }
}

void LogManager::AddLogItem(int eventType, HardwareAddress* clientHardwareAddress, IPv4Address* ipAddress,
                            bool messageIgnored)
{
    if (!settings->GetLoggingEnabled() || !settings->GetLogEventEnabled(eventType) ||
        (messageIgnored && !settings->GetLogIgnoredDHCPMessages()))
        return;
    LogItem item(eventType, clientHardwareAddress, ipAddress, messageIgnored);
    const std::unique_lock<std::mutex> lock = WaitForLogItemsMutex();
    logItems.push_back(std::move(item));
}

std::vector<LogItem>* LogManager::GetLogItems(unsigned int fromIndex)
{
    auto items = std::make_unique<std::vector<LogItem> >();
    const std::unique_lock<std::mutex> lock = WaitForLogItemsMutex();
    // An index equal to the size is allowed and gives an empty list, so a caller can pass the
    // number of items it already has.
    ZORVIK_ASSERT(fromIndex <= logItems.size());
    items->assign(logItems.begin() + fromIndex, logItems.end());
    return items.release();
}

void LogManager::StartSavingThread()
{
    ZORVIK_ASSERT(!savingThreadRunning);
    savingThreadRunning = true;
    try
    {
        savingThread = std::thread(&LogManager::SavingThreadProc, this);
        savingThreadID = savingThread.get_id();
    }
    catch (const std::system_error&)
    {
        // Not reported: the stop still saves every item of the run.
    }
}

void LogManager::StopSavingThread()
{
    ZORVIK_ASSERT(savingThreadRunning);
    // The thread sees this only after its current sleep, so the join can take up to about 500 ms,
    // plus a save that falls due.
    savingThreadRunning = false;
    if (savingThread.joinable())
        savingThread.join();
    SaveLogItems();
}

bool LogManager::IsSavingThreadRunning() const
{
    return savingThreadRunning;
}

void LogManager::SaveLogItems()
{
    std::vector<LogItem> newItems;
    {
        const std::unique_lock<std::mutex> lock = WaitForLogItemsMutex();
        // The index starts at -1, so the first save begins at item 0; after three written lines it
        // is 2 and the next save begins at item 3.
        newItems.assign(logItems.begin() + (lastSavedLogItemIndex + 1), logItems.end());
    }
    if (newItems.empty())
        return;

    LogFile file(settings->GetLogFilePath());
    if (!file.IsOpen())
        return;
    for (const LogItem& item : newItems)
    {
        if (!file.Append(item.ToString() + "\r\n"))
            return;
        // Advanced line by line: when a later line fails, those already written are not repeated
        // and the rest stay due.
        ++lastSavedLogItemIndex;
    }
}

void LogManager::SavingThreadProc(LogManager* manager)
{
    while (manager->savingThreadRunning)
    {
        Tools::SleepMilliseconds(manager->savingThreadSleepTime);
        ++manager->savingThreadTickCount;
        if (manager->savingThreadTickCount % manager->savingThreadTicksPerSave != 0)
            continue;
        try
        {
            manager->SaveLogItems();
        }
        catch (...)
        {
            // No exception may leave the thread; the items stay due for the next save.
        }
    }
}

std::unique_lock<std::mutex> LogManager::WaitForLogItemsMutex()
{
    try
    {
        return std::unique_lock<std::mutex>(logItemsMutex);
    }
    catch (const std::system_error&)
    {
        throw AppException(ErrorWaitForMutex);
    }
}
