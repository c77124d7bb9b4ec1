// Complete DISCOVER, OFFER, REQUEST, ACK exchanges of 50,000 distinct clients against a
// DHCPServer in a network namespace, one after the other as fast as the server answers.
// Reports the exchanges per second over the first and the last 10,000 clients, the exchanges
// lost (no reply within a second) and the longest wait for the lease list's lock seen by a
// thread that takes it as often as the receive thread can, which is what the receive thread
// waits while the leases file's copy of the list is taken. Needs root.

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

namespace
{
constexpr int clientCount = 50000;
constexpr int windowSize = 10000;
constexpr int replyTimeoutMilliseconds = 1000;
const char* const serverAddress = "10.77.0.1";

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
    const MacAddress mac = {0x02, 0x4c, static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
                            static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
    const std::uint32_t xid = 0x10000000 + index;
    const std::optional<DhcpPacket> offer = Exchange(client, DhcpPacket::Make(1, xid, mac), 2);
    if (!offer)
        return false;
    DhcpPacket request = DhcpPacket::Make(3, xid, mac);
    request.AddAddress(54, serverAddress).AddAddress(50, OctetsToString(offer->yiaddr));
    return Exchange(client, request, 5).has_value();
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
    char folderTemplate[] = "/tmp/zorvik-bench-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    const std::filesystem::path originalDirectory = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    setenv("TEMP", folder.c_str(), 1);

    for (auto _ : state)
    {
        NetNamespacePair network(serverAddress, 16);
        std::unique_ptr<DHCPServer> server;
        std::unique_ptr<DhcpTestClient> client;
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
        {
            ScopedNetNamespace inClient(network.ClientNamespace());
            client = std::make_unique<DhcpTestClient>(network.ClientInterface());
        }

        using Clock = std::chrono::steady_clock;
        std::vector<Clock::time_point> marks;
        LeaseLockProbe probe(server->GetAddressManager());
        int lost = 0;
        for (int i = 0; i < clientCount; ++i)
        {
            if (i % windowSize == 0)
                marks.push_back(Clock::now());
            if (!RunExchange(*client, static_cast<std::uint32_t>(i)))
                ++lost;
        }
        marks.push_back(Clock::now());
        state.counters["longest_lease_lock_wait_ms"] = probe.Stop();
        server->Stop();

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

    std::filesystem::current_path(originalDirectory);
    std::filesystem::remove_all(folder);
}
}

BENCHMARK(BM_CompleteExchanges)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
