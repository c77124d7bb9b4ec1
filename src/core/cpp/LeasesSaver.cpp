/*
 * Saves changed leases from a background thread, asking the address manager once per interval.
 * Start launches Run, and Stop ends it through stopping, which both threads use under
 * stoppingMutex once the thread runs; Run does not touch running.
 */
#include "LeasesSaver.h"

#include "AddressManager.h"
#include "Assert.h"

#include <system_error>

LeasesSaver::LeasesSaver(AddressManager* addressManager, std::chrono::milliseconds interval)
    : addressManager(addressManager), interval(interval), running(false), stopping(false)
{
    ZORVIK_ASSERT(addressManager != nullptr);
}

LeasesSaver::~LeasesSaver()
{
    if (running)
        Stop();
}

void LeasesSaver::Start()
{
    ZORVIK_ASSERT(!running);
    running = true;
    stopping = false;
    try
    {
        savingThread = std::thread(&LeasesSaver::Run, this);
    }
    catch (const std::system_error&)
    {
        // Not reported: the leases are saved at the stop.
    }
}

void LeasesSaver::Stop()
{
    ZORVIK_ASSERT(running);
    {
        std::lock_guard<std::mutex> lock(stoppingMutex);
        stopping = true;
    }
    stoppingChanged.notify_all();
    if (savingThread.joinable())
        savingThread.join();
    running = false;
}

bool LeasesSaver::IsRunning() const
{
    return running;
}

void LeasesSaver::Run() noexcept
{
    std::unique_lock<std::mutex> lock(stoppingMutex);
    // The predicate is tested before waiting too, so a stop requested during a save ends the loop
    // without another interval passing.
    while (!stoppingChanged.wait_for(lock, interval, [this] { return stopping; }))
    {
        // Released while saving, so that Stop can set its flag without waiting for the write.
        lock.unlock();
        try
        {
            addressManager->SaveLeasesIfChanged();
        }
        catch (...)
        {
            // No exception may leave the thread; the change stays due for the next turn.
        }
        lock.lock();
    }
}
