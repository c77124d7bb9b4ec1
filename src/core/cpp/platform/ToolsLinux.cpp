// The Linux side of Tools: environment, folders, file status and file replacement.
#include "Tools.h"

#include "AppException.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char* const programFilesFolder = "/usr";
const char* const programFilesX86Folder = "/opt";
const char* const dataFolderName = "Quenrix/DHCP Server";

// $HOME, else the home folder of the user's account; empty when there is none.
std::string GetHomeDirectory()
{
    const std::string home = Tools::GetEnv("HOME");
    if (!home.empty())
        return home;
    // sysconf returns -1 when the system states no size; 16384 bytes are used then. The strings of
    // entry, pw_dir among them, lie in buffer, so the return below copies the path out before
    // buffer goes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // For a user id without an account the call can return 0 and leave found null, so both are
    // tested.
    if (getpwuid_r(getuid(), &entry, &buffer[0], buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

// An XDG folder: the variable when it is set and not empty, else fallback under the home folder.
std::string GetUserFolder(const char* variable, const char* fallback)
{
    const std::string value = Tools::GetEnv(variable);
    if (!value.empty())
        return value;
    const std::string home = GetHomeDirectory();
    return home.empty() ? home : Tools::AppendPath(home, fallback);
}

// Creates path and the missing folders above it, topmost first: "/a/b/c" makes "/a", "/a/b" and
// "/a/b/c". The results of mkdir are ignored, as folders already there fail with EEXIST; a caller
// that depends on the folder has to test it afterwards, as GetKnownFolderPath does.
void MakeDirectories(const std::string& path, mode_t mode)
{
    // Starting at index 1 passes over the leading slash of an absolute path, which would give an
    // empty part.
    for (std::size_t end = path.find('/', 1); ; end = path.find('/', end + 1))
    {
        const std::string part = path.substr(0, end);
        if (!part.empty())
            mkdir(part.c_str(), mode);
        if (end == std::string::npos)
            break;
    }
}

// write may take only part of the data, so the loop goes on from the first byte not yet taken.
// Empty content succeeds without a write.
bool WriteAll(int fd, const std::string& content)
{
    std::size_t written = 0;
    while (written < content.size())
    {
        const ssize_t count = write(fd, content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 is a failure too; going on would repeat the same write without end.
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// The temporaries of one file are its name followed by ".tmp-0" to ".tmp-7". A writer holds
// an flock on its temporary from before it writes until after the rename, so one that nobody
// holds was left by a writer that is gone and may be reused or removed: kills leave no pile.
constexpr int temporarySlots = 8;

std::string TemporaryName(const std::string& fileName, int slot)
{
    return fileName + ".tmp-" + Tools::IntToString(slot);
}

// Locks the temporary opened at the name when it still stands there; closes it otherwise.
// Only the holder of the lock renames or removes a temporary, so it then stays where it is.
int LockOpenedTemporary(int fd, const std::string& name)
{
    struct stat opened{};
    struct stat named{};
    if (fstat(fd, &opened) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || lstat(name.c_str(), &named) != 0 ||
        named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// Opens and locks the temporary left at the name by a writer that is gone; -1 when there is
// none. A link is never followed, and a file that is not a plain file of this user is left alone.
int LockLeftTemporary(const std::string& name)
{
    // Read-only: the lock needs no more, and a temporary already given a read-only mode opens too.
    const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status{};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() || status.st_nlink != 1)
    {
        close(fd);
        return -1;
    }
    return LockOpenedTemporary(fd, name);
}

// True when the name held a temporary that a writer left, and it is gone now.
bool RemoveLeftTemporary(const std::string& name)
{
    const int fd = LockLeftTemporary(name);
    if (fd < 0)
        return false;
    const bool removed = unlink(name.c_str()) == 0;
    close(fd);
    return removed;
}

// A new, locked temporary of fileName, in a free slot or in place of one that a writer left.
// Gives its descriptor and name, or -1.
int LockTemporary(const std::string& fileName, std::string& temporaryName)
{
    for (int slot = 0; slot < temporarySlots; ++slot)
    {
        temporaryName = TemporaryName(fileName, slot);
        const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
        int fd = open(temporaryName.c_str(), flags, 0666);
        if (fd < 0 && errno == EEXIST && RemoveLeftTemporary(temporaryName))
            fd = open(temporaryName.c_str(), flags, 0666);
        if (fd >= 0 && (fd = LockOpenedTemporary(fd, temporaryName)) >= 0)
            return fd;
    }
    return -1;
}

// Removes the temporaries of fileName that writers left, but for the caller's own.
void RemoveLeftTemporaries(const std::string& fileName, const std::string& ownName)
{
    for (int slot = 0; slot < temporarySlots; ++slot)
    {
        const std::string name = TemporaryName(fileName, slot);
        if (name != ownName)
            RemoveLeftTemporary(name);
    }
}

// Makes a rename in the folder of fileName reach the disk; the file itself is already synced.
void SyncFolderOf(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    // "a.xml" gives ".", "/a.xml" gives "/" and "/etc/a.xml" gives "/etc".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}
}

namespace Tools
{
void ReplaceFileContent(const std::string& fileName, const std::string& content)
{
    std::string temporaryName;
    const int fd = LockTemporary(fileName, temporaryName);
    if (fd < 0)
        throw AppException(ErrorFileWriting);

    struct stat old{};
    if (lstat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(fd, old.st_mode & 07777);
    // The lock is held until the temporary has become the file, or is gone.
    const bool replaced =
        WriteAll(fd, content) && fsync(fd) == 0 && rename(temporaryName.c_str(), fileName.c_str()) == 0;
    if (!replaced)
        unlink(temporaryName.c_str());
    close(fd);
    RemoveLeftTemporaries(fileName, temporaryName);
    if (!replaced)
        throw AppException(ErrorFileWriting);
    // The new file is in place; a folder that cannot be synced does not undo that.
    SyncFolderOf(fileName);
}

// A rename needs write permission on the folder only, so ReplaceFileContent alone would replace a
// read-only file. This one refuses such a file, while a name that does not exist yet passes and is
// created.
void ReplaceWritableFileContent(const std::string& fileName, const std::string& content)
{
    // The kernel's own test for the effective user: mode bits, ACLs, read-only mounts and
    // immutable files. A symbolic link is not tested: it is replaced, not written through.
    struct stat status{};
    if (lstat(fileName.c_str(), &status) == 0 && !S_ISLNK(status.st_mode) &&
        faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0)
        throw AppException(ErrorFileWriting);
    ReplaceFileContent(fileName, content);
}

// True for folders as well. Links are followed, so one whose target is gone counts as missing.
bool FileExists(const std::string& fileName)
{
    struct stat status{};
    return stat(fileName.c_str(), &status) == 0;
}

std::string GetEnv(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // A std::string must not be built from a null pointer; an unset variable therefore reads the
    // same as an empty one.
    return value ? value : "";
}

// The result ends in a slash, ready for a file name, or is empty when neither a variable nor a
// home folder gives a place.
std::string GetTempDirectory()
{
    if (const char* temp = std::getenv("TEMP"))
        return std::string(temp) + "/";
    const std::string cache = GetUserFolder("XDG_CACHE_HOME", ".cache");
    if (cache.empty())
        return cache;
    if (!DirectoryExists(cache))
        MakeDirectories(cache, 0700);
    return cache + "/";
}

std::string GetWorkingDirectory()
{
    std::string buffer(256, '\0');
    // ERANGE means that the path did not fit: 256 bytes become 512, then 1024. Another error, such
    // as a deleted folder, gives an empty string.
    while (getcwd(&buffer[0], buffer.size()) == nullptr)
    {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

void ChangeDirectory(const std::string& path)
{
    if (chdir(path.c_str()) != 0)
        return;  // not reported: the process stays where it is
}

bool DirectoryExists(const std::string& path)
{
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void MakeDirectory(const std::string& path)
{
    MakeDirectories(path, 0777);
}

std::string GetKnownFolderPath(int csidl)
{
    switch (csidl)
    {
    case CSIDL_PROGRAM_FILES:
        return programFilesFolder;
    case CSIDL_PROGRAM_FILESX86:
        return programFilesX86Folder;
    case CSIDL_LOCAL_APPDATA:
    {
        const std::string folder = GetUserFolder("XDG_DATA_HOME", ".local/share");
        if (folder.empty())
            throw AppException(ErrorKnownFolder);
        if (!DirectoryExists(folder))
            MakeDirectory(folder);
        // Tested again because MakeDirectory does not report a failure.
        if (!DirectoryExists(folder))
            throw AppException(ErrorKnownFolder);
        return folder;
    }
    default:
        throw AppException(ErrorKnownFolder);
    }
}

std::string GetLocalAppDataDirectory()
{
    return GetKnownFolderPath(CSIDL_LOCAL_APPDATA);
}

std::string GetDataDirectory()
{
    const std::string current = GetWorkingDirectory();
    // An empty working directory, from a failed getcwd, fails the access test and so leads to the
    // user's data folder. That folder is only named here, not created.
    if (StartsWith(current, GetKnownFolderPath(CSIDL_PROGRAM_FILES)) ||
        StartsWith(current, GetKnownFolderPath(CSIDL_PROGRAM_FILESX86)) || access(current.c_str(), W_OK) != 0)
        return AppendPath(GetLocalAppDataDirectory(), dataFolderName);
    return current;
}

void SleepMilliseconds(unsigned int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
}
