/*
 * Creates two network namespaces joined by a veth pair by running the ip tool, and starts, stops
 * and awaits programs, optionally inside such a namespace. Every program goes through Spawn, which
 * forks and switches namespace in the child only, and is reaped by WaitForProgram.
 * ScopedNetNamespace instead moves the calling thread itself and moves it back. Names are built
 * from a prefix, the process id, a letter and a counter, and the cleanup of stale namespaces
 * depends on that layout.
 */
#include "NetNamespace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// RemoveStaleNamespaces compares three characters and expects the pid right after them, so a
// prefix of another length needs a change there too.
const char* const namePrefix = "zvk";
const char* const namespaceFolder = "/run/netns/";

// Runs ip with its output kept, so that its own error message appears beside the exception.
void Ip(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (RunProgram(argv, false) != 0)
    {
        std::string command;
        for (const std::string& arg : argv)
            command += arg + " ";
        throw std::runtime_error("command failed: " + command);
    }
}

// The output of a command line (its names are ours, no quoting needed).
std::string Output(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// A link that was just set up drops what is sent until the kernel has activated it, which
// shows as its operational state turning UP.
void WaitUntilOperational(const std::string& namespaceName, const std::string& interfaceName)
{
    const std::string command = "ip -n " + namespaceName + " -o link show dev " + interfaceName;
    // 500 attempts with 10 ms between them: at least 5 s before giving up.
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        if (Output(command).find(" state UP ") != std::string::npos)
            return;
        usleep(10000);
    }
    throw std::runtime_error(interfaceName + " did not come up");
}

// Namespaces named after a process that no longer exists were left by a run that died.
void RemoveStaleNamespaces()
{
    DIR* folder = opendir(namespaceFolder);
    if (folder == nullptr)
        return;
    // Names are collected first and deleted after closedir, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> stale;
    while (dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name.compare(0, 3, namePrefix) != 0)
            continue;
        // strtol stops at the letter after the digits: "zvk1234s0" gives 1234.
        const long pid = std::strtol(name.c_str() + 3, nullptr, 10);
        // Signal 0 only asks whether the process exists. EPERM means it does, under another user,
        // so only ESRCH marks a namespace as stale.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            stale.push_back(name);
    }
    closedir(folder);
    for (const std::string& name : stale)
        RunProgram({"ip", "netns", "delete", name});
}

// The caller owns the descriptor. O_CLOEXEC keeps it out of the programs that are started.
int OpenNamespace(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open network namespace " + path + ": " + std::strerror(errno));
    return fd;
}

// Reaps the child, so it can be called only once for each. A child ended by a signal gives -1,
// like a failed wait.
int WaitForProgram(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Forks and runs argv in the child, with its output sent to outputFile ("" keeps it) and, when
// namespaceDescriptor is not -1, inside that network namespace.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& outputFile, int namespaceDescriptor)
{
    // Built before the fork so that the child need not allocate: another thread may hold the
    // heap's lock at that moment. The pointers borrow argv's strings.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        // Only the child changes namespace; the calling thread stays where it is. _exit skips the
        // exit handlers and the stdio buffers inherited from the parent.
        if (namespaceDescriptor >= 0 && setns(namespaceDescriptor, CLONE_NEWNET) != 0)
            _exit(126);
        if (!outputFile.empty())
        {
            // Appends, so output of an earlier program in the same file is kept.
            const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        // Reached only when execvp fails, so a program that is not found shows up as exit status
        // 127.
        _exit(127);
    }
    return child;
}
}

int RunProgram(const std::vector<std::string>& argv, bool quiet)
{
    const pid_t child = Spawn(argv, quiet ? "/dev/null" : "", -1);
    return child < 0 ? -1 : WaitForProgram(child);
}

int StartProgramInNamespace(const std::string& namespaceName, const std::vector<std::string>& argv,
                            const std::string& outputFile)
{
    // Opened in the parent, so a missing namespace throws here instead of turning into an exit
    // status of the child. Close-on-exec leaves it usable for the child's setns.
    const int target = OpenNamespace(namespaceFolder + namespaceName);
    const pid_t child = Spawn(argv, outputFile, target);
    close(target);
    if (child < 0)
        throw std::runtime_error("cannot start " + argv.front());
    return child;
}

// Blocks until the program ends, so the signal has to be one that ends it. A program that has
// already exited still yields its status, as nothing has reaped it yet.
int StopProgram(int pid, int signalNumber)
{
    kill(pid, signalNumber);
    return WaitForProgram(pid);
}

bool NetNamespacePair::CanCreate()
{
    return geteuid() == 0;
}

NetNamespacePair::NetNamespacePair(const std::string& serverAddress, int prefixLength)
{
    static std::atomic<int> pairsMade{0};
    RemoveStaleNamespaces();
    // Interface names hold at most 15 characters: "zvk", up to 7 digits of pid, a letter, a count.
    const std::string base = namePrefix + std::to_string(getpid());
    // The counter keeps pairs of one process apart, and the remainder limits it to three digits: 3
    // + 7 + 1 + 3 = 14 characters at most. The first pair of process 1234 gets zvk1234s0 and
    // zvk1234c0.
    const std::string count = std::to_string(pairsMade++ % 1000);
    serverNamespace = serverInterface = base + "s" + count;
    clientNamespace = clientInterface = base + "c" + count;
    try
    {
        Ip({"netns", "add", serverNamespace});
        Ip({"netns", "add", clientNamespace});
        // Each end is created directly in its own namespace, so no interface has to be moved
        // afterwards.
        Ip({"link", "add", "name", serverInterface, "netns", serverNamespace, "type", "veth", "peer", "name",
            clientInterface, "netns", clientNamespace});
        IpInServer({"addr", "add", serverAddress + "/" + std::to_string(prefixLength), "dev", serverInterface});
        IpInServer({"link", "set", "lo", "up"});
        IpInServer({"link", "set", serverInterface, "up"});
        IpInClient({"link", "set", "lo", "up"});
        IpInClient({"link", "set", clientInterface, "up"});
        // Both waits come after both ends are set up, because a veth end has no carrier until its
        // peer is up as well.
        WaitUntilOperational(serverNamespace, serverInterface);
        WaitUntilOperational(clientNamespace, clientInterface);
    }
    catch (...)
    {
        // The destructor does not run for a failed constructor. Remove ignores exit statuses, so
        // it also works when only some of the steps were done.
        Remove();
        throw;
    }
}

NetNamespacePair::~NetNamespacePair()
{
    Remove();
}

void NetNamespacePair::Remove()
{
    RunProgram({"ip", "netns", "delete", serverNamespace});
    RunProgram({"ip", "netns", "delete", clientNamespace});
}

// With -n, ip enters the namespace itself, so the calling thread need not be in it.
void NetNamespacePair::IpInServer(const std::vector<std::string>& args) const
{
    std::vector<std::string> all{"-n", serverNamespace};
    all.insert(all.end(), args.begin(), args.end());
    Ip(all);
}

void NetNamespacePair::IpInClient(const std::vector<std::string>& args) const
{
    std::vector<std::string> all{"-n", clientNamespace};
    all.insert(all.end(), args.begin(), args.end());
    Ip(all);
}

ScopedNetNamespace::ScopedNetNamespace(const std::string& name)
    : originalNamespace(OpenNamespace("/proc/thread-self/ns/net"))
{
    const int target = OpenNamespace(namespaceFolder + name);
    const int result = setns(target, CLONE_NEWNET);
    // Saved because close may overwrite errno before the message is built.
    const int error = errno;
    close(target);
    if (result != 0)
    {
        close(originalNamespace);
        throw std::runtime_error("cannot enter network namespace " + name + ": " + std::strerror(error));
    }
}

// setns acts on the calling thread, so the object must be destroyed on the thread that made it.
ScopedNetNamespace::~ScopedNetNamespace()
{
    if (setns(originalNamespace, CLONE_NEWNET) != 0)
        std::abort(); // a thread left in a test namespace would send traffic there unnoticed
    close(originalNamespace);
}
