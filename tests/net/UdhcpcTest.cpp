// busybox udhcpc, a real DHCP client, against a DHCPServer in another network namespace.

#include "ServerFixture.h"

#include "AddressManager.h"
#include "IPv4Address.h"
#include "Lease.h"
#include "RawOption.h"
#include "Settings.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace
{
std::string ReadFile(const std::string& fileName)
{
    std::ifstream file(fileName);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Waits up to 15 s for a condition that the other processes bring about.
template <typename Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 150; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}
}

class UdhcpcTest : public ServerFixture
{
protected:
    // Starts udhcpc in the client namespace; its script records each event with what udhcpc
    // was given and configures the address.
    int StartUdhcpc()
    {
        client.reset(); // udhcpc needs port 68 of the client end for itself
        events = folder + "/events";
        const std::string script = folder + "/udhcpc.script";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"
                                 "echo \"$1 $ip $subnet $router $dns $lease $serverid\" >> '"
                              << events
                              << "'\n"
                                 "case \"$1\" in\n"
                                 "  bound|renew) ip addr flush dev \"$interface\"; ip addr add \"$ip/$subnet\" dev \"$interface\" ;;\n"
                                 "  deconfig) ip addr flush dev \"$interface\" ;;\n"
                                 "esac\n";
        chmod(script.c_str(), 0700);
        return StartProgramInNamespace(network->ClientNamespace(),
                                       {"busybox", "udhcpc", "-f", "-R", "-i", network->ClientInterface(), "-s",
                                        script, "-t", "5", "-T", "1", "-A", "1"},
                                       folder + "/udhcpc.out");
    }
    bool EventSeen(const std::string& event)
    {
        return Eventually([&] { return ReadFile(events).find(event) != std::string::npos; });
    }

    const std::string configuration = "10.77.0.10 255.255.0.0 10.77.0.1 10.77.0.2 3600 10.77.0.1";
    std::string events;
};

TEST_F(UdhcpcTest, ObtainsRenewsAndReleasesALease)
{
    StartServer();
    const int pid = StartUdhcpc();
    const bool bound = EventSeen("bound " + configuration);
    if (bound)
    {
        kill(pid, SIGUSR1); // renew
        EXPECT_TRUE(EventSeen("renew " + configuration));
    }
    StopProgram(pid, SIGTERM); // -R: releases the lease on the way out
    ASSERT_TRUE(bound) << ReadFile(folder + "/udhcpc.out");

    EXPECT_TRUE(Eventually([&] {
        const std::vector<Lease> leases = server->GetAddressManager()->GetLeases();
        return leases.size() == 1 && leases[0].GetIPAddress() == IPv4Address(10, 77, 0, 10) && leases[0].IsExpired();
    })) << ReadFile(folder + "/udhcpc.out");
}

TEST_F(UdhcpcTest, ObtainsALeaseWhenLargeOptionsAreConfigured)
{
    // Eight additional options of 200 bytes: unbounded, every reply would be 1,896 bytes, two IP
    // fragments that udhcpc's raw socket does not join.
    std::string data = "7";
    for (int i = 1; i < 200; ++i)
        data += " 7";
    for (int code = 128; code < 136; ++code)
        server->GetSettings()->GetAdditionalOptions().push_back(RawOption(std::to_string(code), data));
    StartServer();
    const int pid = StartUdhcpc();
    const bool bound = EventSeen("bound " + configuration);
    StopProgram(pid, SIGTERM);
    EXPECT_TRUE(bound) << ReadFile(folder + "/udhcpc.out");
}
