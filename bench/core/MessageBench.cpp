// Reading a DHCPDISCOVER and writing the DHCPOFFER for it, about 300 bytes each.
#include "DHCPMessage.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Running total, never lowered by the deletes. Each benchmark reads it before and after its timed
// loop and divides the difference by the iterations.
std::atomic<long> allocations{0};
}

// Counts heap allocations. Out of line, so that the compiler never sees the inlined free of
// one function paired with the new of another.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure here, so a request for zero bytes
    // asks for one.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Blocks come from malloc above, so this form and the sized one below both have to return them
// with free.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
std::vector<unsigned char> Discover()
{
    std::vector<unsigned char> bytes(300, 0);
    // Request, Ethernet, six address bytes, no hops, the transaction ID, 4 seconds elapsed, then
    // flags 0x8000: the broadcast bit, which BM_WriteOffer carries over to its offer.
    const unsigned char header[] = {1, 1, 6, 0, 0x3D, 0x1D, 0x9E, 0xA1, 0, 4, 0x80, 0};
    std::copy(header, header + sizeof header, bytes.begin());
    const unsigned char mac[] = {0x00, 0x1a, 0x2b, 0x4d, 0x5e, 0x6f};
    std::copy(mac, mac + 6, bytes.begin() + 28);
    const unsigned char options[] = {
        99, 130, 83, 99,
        53, 1, 1,
        61, 7, 1, 0x00, 0x1a, 0x2b, 0x4d, 0x5e, 0x6f,
        50, 4, 192, 168, 1, 100,
        57, 2, 0x05, 0xDC,
        12, 8, 'w', 'o', 'r', 'k', 's', 't', 'a', 'n',
        60, 8, 'M', 'S', 'F', 'T', ' ', '5', '.', '0',
        55, 14, 1, 3, 6, 15, 31, 33, 43, 44, 46, 47, 119, 121, 249, 252,
    };
    std::copy(options, options + sizeof options, bytes.begin() + 236);
    // The options take 62 bytes, so End lands at 236 + 62 = 298 and one zero pad byte is left at
    // 299. With options more than one byte longer, this write would pass the end of the vector.
    bytes[236 + sizeof options] = 255;  // End, then pad to 300 bytes
    return bytes;
}

void BM_ReadDiscover(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = Discover();
    RawMessage raw(bytes.data(), static_cast<int>(bytes.size()));
    const long before = allocations.load();
    for (auto _ : state)
    {
        // Built and destroyed in each pass, so the figures cover a message's whole life; the raw
        // datagram is made once, outside the count.
        DHCPMessage message(&raw);
        benchmark::DoNotOptimize(message.Options().GetMessageType());
    }
    state.counters["allocs/msg"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_ReadDiscover);

void BM_WriteOffer(benchmark::State& state)
{
    const std::vector<unsigned char> bytes = Discover();
    RawMessage raw(bytes.data(), static_cast<int>(bytes.size()));
    const DHCPMessage discover(&raw);

    DHCPMessage offer;
    offer.SetOp(2);
    offer.SetTransactionID(discover.GetTransactionID());
    offer.SetBroadcastFlag(discover.GetBroadcastFlag());
    offer.SetYourIPAddress(IPv4Address(192, 168, 1, 100));
    offer.SetClientHardwareAddress(discover.GetClientHardwareAddress());
    MessageOptions& options = offer.Options();
    options.SetMessageType(DHCPOFFER);
    options.SetIPAddressLeaseTime(86400);
    options.SetServerIdentifier(IPv4Address(192, 168, 1, 1));
    options.SetRouter(IPv4Address(192, 168, 1, 1));
    options.SetSubnetMask(24);
    options.SetDNSAddress1(IPv4Address(192, 168, 1, 1));
    options.SetDNSAddress2(IPv4Address(8, 8, 8, 8));
    options.SetBroadcastAddress(IPv4Address(192, 168, 1, 255));
    // Raw option data is text, one decimal number per byte: "192 168 1 1" stands for four bytes.
    options.SetRawOptions({RawOption("15", "108 97 110"), RawOption("42", "192 168 1 1"),
                           RawOption("44", "192 168 1 1")});
    const std::vector<unsigned char> requested = discover.Options().GetParameterRequestList();

    std::vector<unsigned char> list;
    // Room for the full list up front, so that the copy in the loop can reuse this buffer and not
    // add to the allocations counted.
    list.reserve(requested.size());
    long size = 0;
    const long before = allocations.load();
    for (auto _ : state)
    {
        // Refilled in each pass, so that every reply is written for the full request whatever the
        // last call left in the list.
        list = requested;
        const std::unique_ptr<RawMessage> reply(offer.ToRawMessage(list));
        size = reply->GetLength();
        benchmark::DoNotOptimize(reply->GetData());
    }
    state.counters["allocs/msg"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(size));
}
BENCHMARK(BM_WriteOffer);
}

BENCHMARK_MAIN();
