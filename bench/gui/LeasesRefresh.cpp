// A timed refresh of the leases window, five seconds after the last, with 5,000 and with 50,000
// leases in force (a /16 pool holds that many). Run offscreen:
// QT_QPA_PLATFORM=offscreen build/bench/bench_LeasesRefresh
#include "AddressManager.h"
#include "Clock.h"
#include "GuiBenchMain.h"
#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "LeasesDialog.h"
#include "Settings.h"
#include "TransactionManager.h"

#include <QApplication>
#include <QDir>
#include <QMetaObject>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <string>

namespace
{
// The clock moves only between refreshes, five seconds each time, as the window's timer has it.
std::atomic<std::time_t> now{1'700'000'000};

std::time_t Now()
{
    return now;
}

void AddLeases(AddressManager& addressManager, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const unsigned char bytes[] = {0x00, 0x1a, 0x2b, 0x3c, static_cast<unsigned char>(i >> 8),
                                       static_cast<unsigned char>(i)};
        std::string text;
        for (unsigned char byte : bytes)
        {
            char part[4];
            std::snprintf(part, sizeof part, text.empty() ? "%02x" : ":%02x", byte);
            text += part;
        }
        // Lease times spread over a day, so each refresh changes every remaining time shown.
        addressManager.AddLease(HardwareAddress(text),
                                IPv4Address(10, 0, static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i)),
                                3600 + i % 86400);
    }
}

void BM_RefreshLeases(benchmark::State& state)
{
    // The address pool reads "leases.dat" of the current folder: an empty one instead.
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    Clock::SetSource(&Now);
    {
        Settings settings;
        TransactionManager transactionManager;
        AddressManager addressManager(&settings, &transactionManager);
        settings.SetAddressManager(&addressManager);
        AddLeases(addressManager, static_cast<int>(state.range(0)));
        LeasesDialog dialog(&addressManager, nullptr);
        dialog.show();
        QApplication::processEvents();

        for (auto _ : state)
        {
            now += 5;
            QMetaObject::invokeMethod(&dialog, "TimerTimeout", Qt::DirectConnection);
        }
        state.counters["leases"] = static_cast<double>(state.range(0));
    }
    Clock::SetSource(nullptr);
    QDir::setCurrent(previous);
}
BENCHMARK(BM_RefreshLeases)->Arg(5000)->Arg(50000)->Iterations(10)->Unit(benchmark::kMillisecond);
}

ZORVIK_GUI_BENCHMARK_MAIN()
