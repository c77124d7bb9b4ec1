// Load on a DHCPServer in a network namespace, from a client in another one. Needs root.
// - Closed loop: complete DISCOVER, OFFER, REQUEST, ACK exchanges of 50,000 distinct clients,
//   one after the other as fast as the server answers. Reports the exchanges per second over the
//   first and the last 10,000 clients, the exchanges lost (no reply within a second) and the
//   longest wait for the lease list's lock seen by a thread that takes it as often as the
//   receive thread can, which is what the receive thread waits while the leases file's copy of
//   the list is taken.
// - Open loop: DISCOVERs sent at a fixed rate without waiting for replies, each with an xid of
//   its own, the clients taken in turn. Either the clients never ask for their offer (reports
//   the share of DISCOVERs answered), or every OFFER is answered with its REQUEST at once
//   (reports the share of exchanges completed by an ACK).

#include "AddressManager.h"
#include "DHCPServer.h"
#include "DhcpTestClient.h"
#include "IPv4Address.h"
#include "NetNamespace.h"
#include "Settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int clientCount = 50000;
constexpr int windowSize = 10000;
constexpr int replyTimeoutMilliseconds = 1000;
const char* const serverAddress = "10.77.0.1";

using Clock = std::chrono::steady_clock;

MacAddress Mac(std::uint32_t index)
{
    return {0x02, 0x4c, static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
}

DhcpPacket Request(std::uint32_t xid, const MacAddress& mac, const DhcpPacket& offer)
{
    DhcpPacket request = DhcpPacket::Make(3, xid, mac);
    request.AddAddress(54, serverAddress).AddAddress(50, OctetsToString(offer.yiaddr));
    return request;
}

// A running server with a /16 pool in a folder of its own, and a client socket facing it.
class LoadSetup
{
public:
    LoadSetup() : folder(MakeFolder()), originalDirectory(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
        setenv("TEMP", folder.c_str(), 1);
        {
            ScopedNetNamespace inServer(network.ServerNamespace());
            server = std::make_unique<DHCPServer>();
            Settings* settings = server->GetSettings();
            settings->SetPoolStartAddress(IPv4Address(10, 77, 0, 10));
            settings->SetPoolEndAddress(IPv4Address(10, 77, 255, 250));
            settings->SetSubnetMaskPrefixLength(16);
            settings->SetLeaseDuration(3600);
            server->Start();
        }
        ScopedNetNamespace inClient(network.ClientNamespace());
        client = std::make_unique<DhcpTestClient>(network.ClientInterface());
    }
    ~LoadSetup()
    {
        client.reset();
        server->Stop();
        server.reset();
        std::filesystem::current_path(originalDirectory);
        std::filesystem::remove_all(folder);
    }
    LoadSetup(const LoadSetup&) = delete;
    LoadSetup& operator=(const LoadSetup&) = delete;

    DHCPServer& Server() { return *server; }
    DhcpTestClient& Client() { return *client; }

private:
    static std::string MakeFolder()
    {
        char folderTemplate[] = "/tmp/zorvik-bench-XXXXXX";
        return mkdtemp(folderTemplate);
    }

    const std::string folder;
    const std::filesystem::path originalDirectory;
    NetNamespacePair network{serverAddress, 16};
    std::unique_ptr<DHCPServer> server;
    std::unique_ptr<DhcpTestClient> client;
};

// Sends the packet and waits for the reply of the given type with its xid.
std::optional<DhcpPacket> Exchange(DhcpTestClient& client, const DhcpPacket& request, std::uint8_t replyType)
{
    client.Send(request);
    for (;;)
    {
        std::optional<DhcpPacket> reply = client.ReceivePacket(replyTimeoutMilliseconds);
        if (!reply)
            return std::nullopt;
        if (reply->xid == request.xid && reply->Type() == replyType)
            return reply;
    }
}

// One client's DISCOVER, OFFER, REQUEST, ACK; false when a reply did not come.
bool RunExchange(DhcpTestClient& client, std::uint32_t index)
{
    const MacAddress mac = Mac(index);
    const std::uint32_t xid = 0x10000000 + index;
    const std::optional<DhcpPacket> offer = Exchange(client, DhcpPacket::Make(1, xid, mac), 2);
    if (!offer)
        return false;
    return Exchange(client, Request(xid, mac, *offer), 5).has_value();
}

// Takes the lease list's lock every 100 us on a thread of its own, timing each take. The
// thread runs with a real-time priority, so that the time it is not scheduled does not count.
class LeaseLockProbe
{
public:
    explicit LeaseLockProbe(AddressManager* addressManager)
        : stopping(false), longest(0), thread([this, addressManager] {
              const sched_param priority{1};
              pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
              while (!stopping)
              {
                  const auto start = std::chrono::steady_clock::now();
                  benchmark::DoNotOptimize(addressManager->GetLeasesCount());
                  longest = std::max(longest, std::chrono::steady_clock::now() - start);
                  std::this_thread::sleep_for(std::chrono::microseconds(100));
              }
          })
    {
    }
    // Stops the probe; the longest wait in milliseconds.
    double Stop()
    {
        stopping = true;
        thread.join();
        return std::chrono::duration<double, std::milli>(longest).count();
    }

private:
    std::atomic<bool> stopping;
    std::chrono::steady_clock::duration longest;
    std::thread thread;
};

void BM_CompleteExchanges(benchmark::State& state)
{
    if (!NetNamespacePair::CanCreate())
    {
        state.SkipWithError("needs root to make network namespaces");
        return;
    }
    for (auto _ : state)
    {
        LoadSetup setup;
        std::vector<Clock::time_point> marks;
        LeaseLockProbe probe(setup.Server().GetAddressManager());
        int lost = 0;
        for (int i = 0; i < clientCount; ++i)
        {
            if (i % windowSize == 0)
                marks.push_back(Clock::now());
            if (!RunExchange(setup.Client(), static_cast<std::uint32_t>(i)))
                ++lost;
        }
        marks.push_back(Clock::now());
        state.counters["longest_lease_lock_wait_ms"] = probe.Stop();

        const auto rate = [&](std::size_t window) {
            return windowSize / std::chrono::duration<double>(marks[window + 1] - marks[window]).count();
        };
        const double first = rate(0);
        const double last = rate(marks.size() - 2);
        state.counters["first_10k_per_s"] = first;
        state.counters["last_10k_per_s"] = last;
        state.counters["last_over_first"] = last / first;
        state.counters["lost"] = lost;
    }
}

struct OpenLoopResult
{
    int sent = 0;
    int offered = 0;
    int acknowledged = 0;
};

// DISCOVER number k goes out at k / rate seconds from the start, from client k % clients, with
// xid base + k. A second after the last one the count ends.
OpenLoopResult RunOpenLoop(DhcpTestClient& client, int rate, int seconds, int clients, bool requestOffers)
{
    constexpr std::uint32_t xidBase = 0x20000000;
    const int total = rate * seconds;
    // Per DISCOVER: 0 sent, 1 offered, 2 acknowledged. Only the reading thread writes it.
    std::vector<std::uint8_t> progress(static_cast<std::size_t>(total), 0);
    OpenLoopResult result;
    result.sent = total;
    std::atomic<bool> sending(true);
    std::atomic<Clock::rep> lastSent(0);

    std::thread reader([&]() {
        for (;;)
        {
            if (!sending && Clock::now().time_since_epoch().count() - lastSent > std::chrono::nanoseconds(std::chrono::seconds(1)).count())
                return;
            const std::optional<DhcpPacket> reply = client.ReceivePacket(100);
            if (!reply || reply->xid < xidBase || reply->xid >= xidBase + static_cast<std::uint32_t>(total))
                continue;
            const std::uint32_t k = reply->xid - xidBase;
            std::uint8_t& step = progress[k];
            if (reply->Type() == 2 && step == 0)
            {
                step = 1;
                ++result.offered;
                if (requestOffers)
                    client.Send(Request(reply->xid, Mac(k % static_cast<std::uint32_t>(clients)), *reply));
            }
            else if (reply->Type() == 5 && step == 1)
            {
                step = 2;
                ++result.acknowledged;
            }
        }
    });

    const Clock::time_point start = Clock::now();
    for (int k = 0; k < total; ++k)
    {
        const Clock::time_point due = start + std::chrono::nanoseconds(static_cast<std::int64_t>(k) * 1000000000 / rate);
        if (due > Clock::now())
            std::this_thread::sleep_until(due);
        client.Send(DhcpPacket::Make(1, xidBase + static_cast<std::uint32_t>(k), Mac(static_cast<std::uint32_t>(k % clients))));
    }
    lastSent = Clock::now().time_since_epoch().count();
    sending = false;
    reader.join();
    return result;
}

// Arguments: DISCOVERs per second, seconds, distinct clients.
void OpenLoop(benchmark::State& state, bool requestOffers)
{
    if (!NetNamespacePair::CanCreate())
    {
        state.SkipWithError("needs root to make network namespaces");
        return;
    }
    const auto rate = static_cast<int>(state.range(0));
    const auto seconds = static_cast<int>(state.range(1));
    const auto clients = static_cast<int>(state.range(2));
    for (auto _ : state)
    {
        LoadSetup setup;
        // Replies are counted, not lost in the client's own buffer.
        setup.Client().SetReceiveBufferSize(16 << 20);
        const OpenLoopResult result = RunOpenLoop(setup.Client(), rate, seconds, clients, requestOffers);
        state.counters["sent"] = result.sent;
        state.counters["answered_percent"] = 100.0 * result.offered / result.sent;
        if (requestOffers)
            state.counters["completed_percent"] = 100.0 * result.acknowledged / result.sent;
        state.counters["replies_per_s"] = static_cast<double>(result.offered + result.acknowledged) / seconds;
    }
}

void BM_OpenLoopDiscovers(benchmark::State& state)
{
    OpenLoop(state, false);
}

void BM_OpenLoopExchanges(benchmark::State& state)
{
    OpenLoop(state, true);
}
}

BENCHMARK(BM_CompleteExchanges)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_OpenLoopDiscovers)->Args({12000, 10, 100000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_OpenLoopExchanges)->Args({15000, 10, 50000})->Args({25000, 10, 50000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
