// Complete DISCOVER, OFFER, REQUEST, ACK exchanges of 50,000 distinct clients against a
// DHCPServer in a network namespace, one after the other as fast as the server answers.
// Reports the exchanges per second over the first and the last 10,000 clients and the
// exchanges lost (no reply within a second). Needs root.

#include "DHCPServer.h"
#include "DhcpTestClient.h"
#include "IPv4Address.h"
#include "NetNamespace.h"
#include "Settings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
        int lost = 0;
        for (int i = 0; i < clientCount; ++i)
        {
            if (i % windowSize == 0)
                marks.push_back(Clock::now());
            if (!RunExchange(*client, static_cast<std::uint32_t>(i)))
                ++lost;
        }
        marks.push_back(Clock::now());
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
