#pragma once

#include <functional>
#include <string>
#include <vector>

// Network namespaces for tests that put real traffic on a wire: two namespaces of this
// process, a "server" and a "client" one, joined by a veth pair. Every name carries the
// process id, so parallel runs never meet, and the destructor removes both namespaces (and
// with them the veth pair). Namespaces left behind by a process that died are removed by the
// next pair that is made. Needs root; no test framework involved, so any test can use it.
class NetNamespacePair
{
public:
    // The server end gets serverAddress/prefixLength and is up; the client end is up without
    // an address. Throws std::runtime_error when a step fails (after removing what it made).
    explicit NetNamespacePair(const std::string& serverAddress = "10.77.0.1", int prefixLength = 16);
    ~NetNamespacePair();
    NetNamespacePair(const NetNamespacePair&) = delete;
    NetNamespacePair& operator=(const NetNamespacePair&) = delete;

    // Making namespaces needs root.
    static bool CanCreate();

    const std::string& ServerNamespace() const { return serverNamespace; }
    const std::string& ClientNamespace() const { return clientNamespace; }
    const std::string& ServerInterface() const { return serverInterface; }
    const std::string& ClientInterface() const { return clientInterface; }

    // Runs "ip -n <namespace> args..."; throws std::runtime_error when it fails.
    void IpInServer(const std::vector<std::string>& args) const;
    void IpInClient(const std::vector<std::string>& args) const;

private:
    void Remove();

    std::string serverNamespace;
    std::string clientNamespace;
    std::string serverInterface;
    std::string clientInterface;
};

// Moves the calling thread into a named network namespace and back again when it goes out of
// scope. Sockets made meanwhile stay in that namespace for their whole life, and threads
// started meanwhile start in it.
class ScopedNetNamespace
{
public:
    explicit ScopedNetNamespace(const std::string& name);
    ~ScopedNetNamespace();
    ScopedNetNamespace(const ScopedNetNamespace&) = delete;
    ScopedNetNamespace& operator=(const ScopedNetNamespace&) = delete;

private:
    int originalNamespace;
};

// Runs a program (no shell) and returns its exit status, -1 when it could not run.
int RunProgram(const std::vector<std::string>& argv, bool quiet = true);

// Starts a program (no shell) inside a network namespace; its output goes to outputFile
// when one is given. Returns its process id; throws std::runtime_error when it cannot start.
int StartProgramInNamespace(const std::string& namespaceName, const std::vector<std::string>& argv,
                            const std::string& outputFile = "");
// Sends the signal, waits for the program's end and returns its exit status (-1 after a signal).
int StopProgram(int pid, int signalNumber);
