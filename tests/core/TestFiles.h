#pragma once

#include "ErrorCodes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            oldValue = old, wasSet = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (wasSet)
            setenv(name, oldValue.c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::string oldValue;
    bool wasSet = false;
};

// No file may grow beyond the given size for the life of the object: a write past it fails
// (EFBIG) whoever runs the test, root included. Output written meanwhile may be lost too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes) : oldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit limit = oldLimit;
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ADD_FAILURE() << "cannot limit the file size";
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*oldHandler)(int);
    rlimit oldLimit{};
};

// A new empty folder that is also the working directory for the life of the object.
class TestFolder
{
public:
    TestFolder() : startDirectory(std::filesystem::current_path())
    {
        char pattern[] = "/tmp/zorvik-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            ADD_FAILURE() << "cannot make a test folder";
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~TestFolder()
    {
        std::filesystem::current_path(startDirectory);
        std::filesystem::remove_all(path);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string Path(const std::string& name) const { return path + "/" + name; }
    std::string Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }
    static std::string Read(const std::string& fileName)
    {
        std::ifstream file(fileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string path;

private:
    std::filesystem::path startDirectory;
};

// The user "nobody": file modes bind it as they bind every normal user, whereas root passes
// every permission test.
constexpr uid_t unprivilegedUser = 65534;

// Gives the file, folder or link to the unprivileged user when the test runs as root.
inline void HandToUnprivilegedUser(const std::string& path)
{
    if (getuid() == 0 && lchown(path.c_str(), unprivilegedUser, unprivilegedUser) != 0)
        ADD_FAILURE() << "cannot hand " << path << " over";
}

// Runs the call in a child process once prepare has succeeded there, and gives what the call
// returned (0 to 99), or -1 when the child could not be prepared or failed.
inline int RunInChildProcess(const std::function<bool()>& prepare, const std::function<int()>& call)
{
    const pid_t child = fork();
    if (child == 0)
    {
        int code = 100;
        if (prepare())
        {
            try
            {
                code = call();
            }
            catch (...)
            {
                code = 101;
            }
        }
        _exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) >= 100)
        return -1;
    return WEXITSTATUS(status);
}

// Runs the call in a child process, as the unprivileged user when the test runs as root, and
// gives what the call returned (0 to 99), or -1 when the child could not drop root or failed.
inline int RunAsUnprivilegedUser(const std::function<int()>& call)
{
    return RunInChildProcess(
        [] {
            return getuid() != 0 ||
                   (setgroups(0, nullptr) == 0 && setgid(unprivilegedUser) == 0 && setuid(unprivilegedUser) == 0);
        },
        call);
}

// Runs the call in a child process whose address space may grow by at most room bytes, and
// gives what the call returned (0 to 99), or -1 when the child failed: an allocation beyond
// the room fails there as it does when memory runs out.
inline int RunWithMemoryRoom(std::uint64_t room, const std::function<int()>& call)
{
    return RunInChildProcess(
        [room] {
            unsigned long long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
            return pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
        },
        call);
}

// The code of the AppException that the call raises as the unprivileged user, 0 for none.
template <typename Call>
int AppErrorCodeAsUnprivilegedUser(Call call)
{
    return RunAsUnprivilegedUser([&] { return AppErrorCode(call); });
}
