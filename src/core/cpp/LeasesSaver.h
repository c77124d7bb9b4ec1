#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class AddressManager;

// Writes the leases file soon after the lease list changes, on a thread of its own while the
// server runs: at most once per interval, a failed write again at the next one.
class LeasesSaver
{
public:
    static constexpr std::chrono::milliseconds defaultInterval{1000};

    explicit LeasesSaver(AddressManager* addressManager, std::chrono::milliseconds interval = defaultInterval);
    // Stops a running saving thread.
    ~LeasesSaver();
    LeasesSaver(const LeasesSaver&) = delete;
    LeasesSaver& operator=(const LeasesSaver&) = delete;

    // Precondition: not running. A thread that cannot be made is not reported: the stop of the
    // server still saves.
    void Start();
    // Wakes and joins the saving thread; saves nothing itself. Precondition: running.
    void Stop();
    bool IsRunning() const;

private:
    void Run() noexcept;

    AddressManager* addressManager;
    std::chrono::milliseconds interval;
    bool running;
    bool stopping;
    std::mutex stoppingMutex;
    std::condition_variable stoppingChanged;
    std::thread savingThread;
};
