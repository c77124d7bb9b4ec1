// Starting and stopping a DHCPServer in a network namespace of its own.

#include "ServerFixture.h"

#include "AddressManager.h"
#include "AppException.h"
#include "IPv4Address.h"
#include "Lease.h"
#include "Settings.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Another program's socket on UDP port 67 of the server's namespace.
class PortHolder
{
public:
    // The socket stays in the server's namespace after the guard ends. Failure to bind does not
    // throw but shows in bound, which callers must check.
    PortHolder(const std::string& namespaceName, const std::string& address) : fd(-1)
    {
        ScopedNetNamespace inServer(namespaceName);
        fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(67);
        inet_pton(AF_INET, address.c_str(), &local.sin_addr);
        // No address reuse is requested, so a UDP socket already on port 67 blocks this bind if
        // the addresses are equal or either is 0.0.0.0.
        bound = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    ~PortHolder() { close(fd); }

    bool bound;

private:
    int fd;
};

// A child process that is killed at the latest when the object goes.
class ChildProcess
{
public:
    explicit ChildProcess(pid_t pid) : pid(pid) {}
    ~ChildProcess() { Kill(); }
    // Two owners of one pid would both signal and wait for it.
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // True when the child ended by SIGKILL.
    bool Kill()
    {
        // Makes a second call harmless, and keeps kill from getting 0 or a negative pid, which
        // would signal whole groups of processes.
        if (pid <= 0)
            return false;
        kill(pid, SIGKILL);
        int status = 0;
        const bool waited = waitpid(pid, &status, 0) == pid;
        // Once waited for, the pid may be given to another process, so it must not be signalled
        // again.
        pid = 0;
        // A child that had already exited by itself gives false here, so a test notices that it
        // did not live until the kill.
        return waited && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid;
};
}

class ServerLifecycleTest : public ServerFixture
{
protected:
    // The code of the AppException that StartServer raises, 0 when it starts.
    int StartErrorCode()
    {
        // Only AppException becomes a code; other exceptions reach the test. On 0 the server is
        // left running.
        try
        {
            StartServer();
        }
        catch (const AppException& exception)
        {
            return exception.GetCode();
        }
        return 0;
    }
};

TEST_F(ServerLifecycleTest, ListensOnTheFirstNonLoopbackAddress)
{
    const std::vector<IPv4Address> expected = {IPv4Address(serverAddress)};
    // Compares the whole list, so a loopback address in it would fail the test.
    EXPECT_EQ(*server->GetAvailableListeningAddresses(), expected);
    EXPECT_TRUE(server->IsPreferredListeningAddressAvailable());
    EXPECT_EQ(server->GetSettings()->GetPreferredListeningAddress(), IPv4Address(serverAddress));

    // The client end has only loopback addresses.
    ScopedNetNamespace inClient(network->ClientNamespace());
    try
    {
        DHCPServer withoutAddress;
        ADD_FAILURE() << "built without an address to listen on";
    }
    catch (const AppException& exception)
    {
        EXPECT_EQ(exception.GetCode(), 13);
    }
}

TEST_F(ServerLifecycleTest, ListensOnAnAddressWithALabel)
{
    const std::string labelled = "10.77.0.3";
    network->IpInServer({"addr", "add", labelled + "/16", "dev", network->ServerInterface(), "label",
                         network->ServerInterface() + ":1"});
    server.reset();
    server = NewServer();
    server->GetSettings()->SetPreferredListeningAddress(IPv4Address(labelled));
    ASSERT_EQ(StartErrorCode(), 0);
    const std::optional<DhcpPacket> offer = Exchange(DhcpPacket::Make(1, NextXid(), Mac(40)));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->Data(54), std::vector<std::uint8_t>({10, 77, 0, 3}));
}

TEST_F(ServerLifecycleTest, ANewServerLoadsTheLeasesOfTheLastRun)
{
    StartServer();
    const std::string address = ObtainLease(Mac(30));
    server.reset();
    server = NewServer();
    const std::vector<Lease> leases = server->GetAddressManager()->GetLeases();
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].GetIPAddress(), IPv4Address(address));
}

TEST_F(ServerLifecycleTest, ALeaseGrantedBeforeAKillIsLoadedByTheNextServer)
{
    // The child serves with its copy of the configured server; the test's own copy never starts.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        close(ready[0]);
        try
        {
            StartServer();
        }
        catch (...)
        {
            _exit(1);
        }
        const char started = 1;
        if (write(ready[1], &started, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    ChildProcess child(pid);
    close(ready[1]);
    char started = 0;
    const bool childStarted = read(ready[0], &started, 1) == 1;
    close(ready[0]);
    ASSERT_TRUE(childStarted) << "the child's server did not start";

    const std::string address = ObtainLease(Mac(50));
    ASSERT_FALSE(address.empty());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(child.Kill());

    const std::unique_ptr<DHCPServer> next = NewServer();
    const std::vector<Lease> leases = next->GetAddressManager()->GetLeases();
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].GetIPAddress(), IPv4Address(address));
    EXPECT_EQ(leases[0].GetHardwareAddress().ToString(), "02:5a:76:6b:00:32");
}

TEST_F(ServerLifecycleTest, StartedUnderUsrItMakesAndEntersTheDataFolder)
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the setenv below may invalidate the pointer from getenv.
    const std::optional<std::string> originalDataHome = dataHome ? std::optional<std::string>(dataHome) : std::nullopt;
    setenv("XDG_DATA_HOME", (folder + "/share").c_str(), 1);
    // The working directory is what triggers the behaviour; constructing the server, without
    // starting it, is enough.
    std::filesystem::current_path("/usr");
    {
        ScopedNetNamespace inServer(network->ServerNamespace());
        DHCPServer startedUnderUsr;
    }
    // Read before anything else can move the process. TearDown later returns to the original
    // directory.
    const std::filesystem::path entered = std::filesystem::current_path();
    if (originalDataHome)
        setenv("XDG_DATA_HOME", originalDataHome->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(entered, std::filesystem::path(folder + "/share/Quenrix/DHCP Server"));
}

TEST_F(ServerLifecycleTest, StartFailsWith2WhilePort67IsHeldAndSucceedsLater)
{
    std::uint8_t mac = 1;
    // Covers both conflicts: a socket on all addresses and one on exactly the server's address.
    for (const char* heldAddress : {"0.0.0.0", serverAddress})
    {
        SCOPED_TRACE(heldAddress);
        {
            // The inner block closes this socket before the second start, which then needs the
            // port free.
            PortHolder holder(network->ServerNamespace(), heldAddress);
            ASSERT_TRUE(holder.bound);
            EXPECT_EQ(StartErrorCode(), 2);
            EXPECT_FALSE(server->IsRunning());
        }
        // The same server object must be able to start after a failed attempt.
        ASSERT_EQ(StartErrorCode(), 0);
        EXPECT_TRUE(server->IsRunning());
        EXPECT_FALSE(ObtainLease(Mac(mac++)).empty());
        // Frees port 67, without which the holder of the next round could not bind.
        StopServer();
        EXPECT_FALSE(server->IsRunning());
    }
}

TEST_F(ServerLifecycleTest, InvalidSettingsFailWith16AndOpenNothing)
{
    server->GetSettings()->SetPoolEndAddress(IPv4Address(10, 77, 0, 5)); // below the pool start
    EXPECT_EQ(StartErrorCode(), 16);
    EXPECT_FALSE(server->IsRunning());
    EXPECT_TRUE(PortHolder(network->ServerNamespace(), "0.0.0.0").bound);
    // Logging is on from SetUp, so an empty log means the failed start recorded nothing.
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ServerLifecycleTest, EveryStopSavesTheLeasesAlsoWithLoggingOff)
{
    server->GetSettings()->SetLoggingEnabled(false);
    for (std::uint8_t run = 0; run < 3; ++run)
    {
        SCOPED_TRACE(int(run));
        StartServer();
        EXPECT_EQ(ObtainLease(Mac(10 + run)), "10.77.0." + std::to_string(10 + run));
        StopServer();
        // The count grows 1, 2, 3, so each stop must write the leases of the earlier runs as well
        // as the new one.
        EXPECT_EQ(ReadLeasesFile(LeasesFileName()).size(), run + 1u);
    }
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ServerLifecycleTest, DestroyingARunningServerStopsItAndSavesEverything)
{
    StartServer();
    const std::string address = ObtainLease(Mac(20));
    // Both files are read only after this, since the destructor is what has to complete them.
    server.reset();

    const std::vector<StoredLease> leases = ReadLeasesFile(LeasesFileName());
    ASSERT_EQ(leases.size(), 1u);
    EXPECT_EQ(leases[0].address, address);
    std::ifstream logFile(folder + "/log.txt", std::ios::binary);
    std::stringstream log;
    log << logFile.rdbuf();
    const std::string text = log.str();
    const std::string last = ": Server stop\r\n";
    // Stops the test on a shorter log, where the unsigned subtraction below would wrap and make
    // substr throw.
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}
