/*
 * Runs the file and folder helpers of Tools on real files in a new folder under /tmp. It covers
 * line-end detection and conversion, the replacing of a file's content, folder creation and the
 * folders derived from environment variables. Replacing gets the most attention: child processes
 * are killed in the middle of it, several writers compete for one file, and temporaries of
 * different origin lie beside the target. After each such run the tests look at the target's
 * content and at the names left next to it.
 */
#include "ErrorCodes.h"
#include "TestFiles.h"
#include "Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Larger than every file of these tests.
constexpr std::uint64_t sizeLimit = 1 << 20;

class ToolsFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zorvik-tools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        startDirectory = fs::current_path();
    }
    void TearDown() override
    {
        // A test may have changed into the folder, so the old working directory is restored before
        // the folder is removed.
        fs::current_path(startDirectory);
        fs::remove_all(folder);
    }

    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // The names in the folder that start with the given one, the name itself left out.
    std::vector<std::string> NamesBeside(const std::string& name) const
    {
        std::vector<std::string> names;
        // Finding the name at position 0 makes it a prefix test: for leases.dat it lists
        // leases.dat.tmp-0. The directory gives its entries in no fixed order, so a caller that
        // expects several has to sort them.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(name, 0) == 0 && entry.path().filename() != name)
                names.push_back(entry.path().filename().string());
        return names;
    }

    std::string folder;
    fs::path startDirectory;
};

// The content of save number n: large enough that a write takes a while, and telling whole
// from cut or mixed.
std::string SaveContent(unsigned int n, std::size_t size = 256 * 1024)
{
    // Only whole marks are added, so the content may run past the size by part of a mark. For save
    // 7 and a size of 16384 it is 2341 marks of 7 bytes, 16387 in all.
    const std::string mark = "save " + std::to_string(n) + "\n";
    std::string content = mark;
    while (content.size() < size)
        content += mark;
    return content;
}

bool IsWholeSave(const std::string& content, std::size_t size = 256 * 1024)
{
    // The number is read from the first line, and the whole content is built again from it and
    // compared. A cut file, or one with parts of two saves, differs from it. The size must be the
    // one the file was saved with.
    const std::size_t end = content.find('\n');
    if (end == std::string::npos || content.compare(0, 5, "save ") != 0)
        return false;
    return content == SaveContent(static_cast<unsigned int>(std::stoul(content.substr(5, end - 5))), size);
}
}

TEST_F(ToolsFilesTest, DetectEOLFromTheFirstLF)
{
    // The CR is the last byte of the first 512 and the LF the first byte after them, so a reader
    // taking 512 bytes at a time must remember the CR across the boundary. In lateLF the same
    // place has a plain byte before the LF, which makes it a Unix line end.
    std::string boundary(600, 'x');
    boundary[511] = '\r';
    boundary[512] = '\n';
    std::string lateLF(600, 'x');
    lateLF[512] = '\n';
    const struct
    {
        std::string content;
        EOLStyle style;
    } cases[] = {
        {"a\r\nb\n", EOLWindows},
        {"a\nb\r\n", EOLUnix},
        {"\nabc", EOLUnix},
        {boundary, EOLWindows},
        {lateLF, EOLUnix},
        {"abc", EOLUnknown},
        {"a\rb", EOLUnknown},
        {"", EOLUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tools::DetectEOL(Write("f.txt", c.content), sizeLimit), c.style) << c.content.size();
    // A missing file and a folder give the same error code.
    EXPECT_APP_ERROR(Tools::DetectEOL(folder + "/missing.txt", sizeLimit), 39);
    EXPECT_APP_ERROR(Tools::DetectEOL(folder, sizeLimit), 39);
}

TEST_F(ToolsFilesTest, ConvertsToWindowsLineEnds)
{
    // The first LF decides. If it already follows a CR, the file stays as it is, even with a bare
    // LF further on, as in the third case. Otherwise each bare LF gets a CR, and the CR LF pairs
    // already there are not doubled.
    const struct
    {
        const char* content;
        const char* converted;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\nb\r\n", "a\r\nb\r\n"},
        {"a\r\nb\n", "a\r\nb\n"},
        {"\n\n", "\r\n\r\n"},
        {"a\n\rb\r\n\n", "a\r\n\rb\r\n\r\n"},
    };
    for (const auto& c : cases)
    {
        const std::string path = Write("f.txt", c.content);
        Tools::ConvertFileToWindowsEOL(path, sizeLimit);
        EXPECT_EQ(Read(path), c.converted) << c.content;
    }
    // Without any LF there is no style to convert from: the call fails and the content stays.
    const std::string path = Write("f.txt", "abc");
    EXPECT_APP_ERROR(Tools::ConvertFileToWindowsEOL(path, sizeLimit), 42);
    EXPECT_EQ(Read(path), "abc");
    EXPECT_APP_ERROR(Tools::ConvertFileToWindowsEOL(folder + "/missing.txt", sizeLimit), 39);
}

TEST_F(ToolsFilesTest, ReplacingAFileLeavesNoTraceAndDoesNotFollowLinks)
{
    const std::string target = Write("target.txt", "keep\n");
    const std::string link = folder + "/settings.cfg";
    fs::create_symlink(target, link);
    // The mode is compared after the replacement below, to show that the new file takes over the
    // old one's permissions.
    chmod(target.c_str(), 0640);

    Tools::ConvertFileToWindowsEOL(link, sizeLimit);
    EXPECT_EQ(Read(target), "keep\n");
    // The converted text becomes a regular file under the link's name, while the link's target
    // keeps its content.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Read(link), "keep\r\n");

    Tools::ReplaceFileContent(target, "new");
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    // Only target.txt and settings.cfg are left, so neither replacement left a temporary behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

    EXPECT_APP_ERROR(Tools::ReplaceFileContent(folder + "/missing/x.txt", "x"), 41);
    EXPECT_APP_ERROR(Tools::ReplaceFileContent(folder, "x"), 41);
    EXPECT_TRUE(fs::is_directory(folder));
}

// A process that saves one file over and over is killed at random moments; after each kill
// the file is whole, and the next save reuses or removes what the killed one left.
TEST_F(ToolsFilesTest, KilledSavesLeaveTheFileWholeAndNoPileOfTemporaries)
{
    const std::string target = Write("leases.dat", SaveContent(0));
    std::mt19937 random(std::random_device{}());
    for (unsigned int kill = 1; kill <= 150; ++kill)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The child saves until it is killed and ends by itself only when a save fails. Its
            // numbers start at 100000 and the parent's end at 150, so their contents never
            // coincide.
            for (unsigned int n = kill * 100000;; ++n)
                if (AppErrorCode([&] { Tools::ReplaceFileContent(target, SaveContent(n)); }) != 0)
                    _exit(1);
        }
        // A wait of 0 to 20 milliseconds lets the kill fall at a different point each round,
        // before the first save, within one or between two.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the child has been waited for, its open files are closed and their locks released,
        // so the parent's next save does not meet a live writer.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

        // The child writes one save at a time, so a kill can leave one temporary at most.
        EXPECT_LE(NamesBeside("leases.dat").size(), 1u) << "kill " << kill;
        ASSERT_TRUE(IsWholeSave(Read(target))) << "kill " << kill;
        Tools::ReplaceFileContent(target, SaveContent(kill));
        ASSERT_EQ(Read(target), SaveContent(kill));
        // The parent's own save must also clear away what the killed child left.
        ASSERT_EQ(NamesBeside("leases.dat"), std::vector<std::string>()) << "kill " << kill;
    }
}

// Three threads and another process save one file at once: every save succeeds, the file is
// always one whole save, and no temporary stays.
TEST_F(ToolsFilesTest, SavesOfOneFileAtOnceNeverMix)
{
    const std::size_t size = 16384;
    const std::string target = Write("settings.cfg", SaveContent(0, size));
    // The fork comes before the threads are started, because a child gets only the thread that
    // calls fork, along with any lock the others hold at that moment.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        int code = 0;
        // The child uses the numbers 1 to 500 and the threads 1000, 2000 and 3000 onwards, so no
        // two writers share a content. Any failed save leaves a bit set in the exit code.
        for (unsigned int n = 1; n <= 500; ++n)
            code |= AppErrorCode([&] { Tools::ReplaceFileContent(target, SaveContent(n, size)); });
        _exit(code);
    }
    std::atomic<int> failedSaves{0};
    std::atomic<bool> writing{true};
    // A plain int is enough: only the reader thread changes it, and it is read after that thread
    // has been joined.
    int brokenReads = 0;
    const auto saves = [&](unsigned int first) {
        for (unsigned int n = first; n < first + 500; ++n)
            if (AppErrorCode([&] { Tools::ReplaceFileContent(target, SaveContent(n, size)); }) != 0)
                ++failedSaves;
    };
    std::thread one(saves, 1000);
    std::thread two(saves, 2000);
    std::thread three(saves, 3000);
    std::thread reader([&] {
        while (writing)
            brokenReads += IsWholeSave(Read(target), size) ? 0 : 1;
    });
    one.join();
    two.join();
    three.join();
    int status = 0;
    waitpid(child, &status, 0);
    // Cleared only after the threads and the child have finished, so the reader checks the file
    // for as long as anyone writes it.
    writing = false;
    reader.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the other process failed";
    EXPECT_EQ(failedSaves, 0);
    EXPECT_EQ(brokenReads, 0) << "a cut or mixed file was in place";
    EXPECT_TRUE(IsWholeSave(Read(target), size));
    EXPECT_EQ(NamesBeside("settings.cfg"), std::vector<std::string>());
}

// Only temporaries that a writer left are reused or removed: not a link (which is never
// followed), not one that a running writer holds, not another user's file.
TEST_F(ToolsFilesTest, ASaveTouchesOnlyTheTemporariesThatWritersLeft)
{
    const std::string target = Write("leases.dat", "old");
    const std::string victim = Write("victim.txt", "victim");
    // A save that followed this link would overwrite victim.txt.
    fs::create_symlink(victim, target + ".tmp-0");
    const std::string held = Write("leases.dat.tmp-1", "being written");
    const int holder = open(held.c_str(), O_RDWR | O_CLOEXEC);
    // The lock marks the file as in use by a running writer. Because flock belongs to the open
    // file and not to the process, it also holds against a save made by this same process.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    // If this one were reused without being cut, its tail would still follow the new content.
    Write("leases.dat.tmp-2", "left by a killed save, longer than the new content");
    const std::string foreign = Write("leases.dat.tmp-3", "another user's");
    HandToUnprivilegedUser(foreign);
    // Number 4 is left out on purpose of the check: this file must go although the numbering has a
    // gap before it.
    Write("leases.dat.tmp-5", "left as well");

    Tools::ReplaceFileContent(target, "new");
    close(holder);
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(Read(victim), "victim");
    EXPECT_TRUE(fs::is_symlink(target + ".tmp-0"));
    EXPECT_EQ(Read(held), "being written");
    std::vector<std::string> expected = {"leases.dat.tmp-0", "leases.dat.tmp-1"};
    // Only root can give the file to another user. In a normal run tmp-3 still belongs to the
    // test's own user and is removed like the others.
    if (getuid() == 0)
        expected.push_back("leases.dat.tmp-3");
    std::vector<std::string> names = NamesBeside("leases.dat");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
}

// A save killed after the temporary took a read-only file's mode leaves one that cannot be
// opened for writing; the next save removes it all the same.
TEST_F(ToolsFilesTest, ATemporaryLeftReadOnlyIsRemoved)
{
    // The user needs write access to the folder itself, since creating, renaming and removing
    // files all change the folder.
    HandToUnprivilegedUser(folder);
    const std::string target = Write("leases.dat", "old");
    const std::string left = Write("leases.dat.tmp-0", "left by a killed save");
    for (const std::string& path : {target, left})
        HandToUnprivilegedUser(path);
    // Without write permission even the owner cannot open it for writing, but removing it depends
    // only on the folder.
    chmod(left.c_str(), 0444);

    EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { Tools::ReplaceFileContent(target, "new"); }), 0);
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(NamesBeside("leases.dat"), std::vector<std::string>());
}

TEST_F(ToolsFilesTest, AFileTheUserMayNotWriteIsNotReplaced)
{
    HandToUnprivilegedUser(folder);
    const std::string readOnly = Write("read-only.cfg", "a\nb\n");
    const std::string writable = Write("writable.cfg", "old");
    const std::string link = folder + "/link.cfg";
    fs::create_symlink(readOnly, link);
    for (const std::string& path : {readOnly, writable, link})
        HandToUnprivilegedUser(path);
    chmod(readOnly.c_str(), 0444);

    // The folder belongs to the user, so putting a new file in place would be possible; the error
    // shows that the mode of the existing file is respected.
    EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { Tools::ConvertFileToWindowsEOL(readOnly, sizeLimit); }), 41);
    EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { Tools::ReplaceWritableFileContent(readOnly, "x"); }), 41);
    EXPECT_EQ(Read(readOnly), "a\nb\n");
    EXPECT_EQ(fs::status(readOnly).permissions() & fs::perms::all, fs::perms(0444));

    EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { Tools::ReplaceWritableFileContent(writable, "new"); }), 0);
    EXPECT_EQ(Read(writable), "new");
    // A link at the name is replaced; the read-only file it points to is not touched.
    EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { Tools::ConvertFileToWindowsEOL(link, sizeLimit); }), 0);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Read(link), "a\r\nb\r\n");
    EXPECT_EQ(Read(readOnly), "a\nb\n");
    // The three files written or linked above are the only names, so the refused calls left no
    // temporary either.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST_F(ToolsFilesTest, FilesAndFolders)
{
    const std::string file = Write("a.txt", "x");
    EXPECT_TRUE(Tools::FileExists(file));
    // FileExists accepts a folder too; DirectoryExists tells the two apart.
    EXPECT_TRUE(Tools::FileExists(folder));
    EXPECT_FALSE(Tools::FileExists(folder + "/none"));
    EXPECT_TRUE(Tools::DirectoryExists(folder));
    EXPECT_FALSE(Tools::DirectoryExists(file));
    EXPECT_FALSE(Tools::DirectoryExists(folder + "/none"));

    const std::string nested = folder + "/one/two words/three";
    // Missing parents are made along the way, a name with a space among them. The second call
    // shows that an existing folder is no error.
    Tools::MakeDirectory(nested);
    EXPECT_TRUE(Tools::DirectoryExists(nested));
    Tools::MakeDirectory(nested);
    EXPECT_TRUE(Tools::DirectoryExists(nested));

    Tools::ChangeDirectory(nested);
    // The working directory is reported with links resolved, hence the comparison with the
    // canonical path.
    EXPECT_EQ(Tools::GetWorkingDirectory(), fs::canonical(nested).string());
    // A change to a missing folder raises nothing and leaves the working directory where it was.
    Tools::ChangeDirectory(folder + "/none");
    EXPECT_EQ(Tools::GetWorkingDirectory(), fs::canonical(nested).string());
}

TEST_F(ToolsFilesTest, EnvironmentAndTempFolder)
{
    {
        const ScopedEnv unset("ZORVIK_UNSET_VARIABLE", nullptr);
        EXPECT_EQ(Tools::GetEnv("ZORVIK_UNSET_VARIABLE"), "");
    }
    {
        const ScopedEnv temp("TEMP", "/var/tmp");
        EXPECT_EQ(Tools::GetEnv("TEMP"), "/var/tmp");
        EXPECT_EQ(Tools::GetTempDirectory(), "/var/tmp/");
    }
    {
        const ScopedEnv temp("TEMP", "/var/tmp/");
        // The slash is added without looking at the end of the value, so one that has a slash
        // already ends in two.
        EXPECT_EQ(Tools::GetTempDirectory(), "/var/tmp//");
    }
    // With TEMP unset the choice falls to XDG_CACHE_HOME, and without that to .cache in the home
    // folder.
    const ScopedEnv temp("TEMP", nullptr);
    const std::string cache = folder + "/cache/home";
    {
        const ScopedEnv xdg("XDG_CACHE_HOME", cache.c_str());
        EXPECT_EQ(Tools::GetTempDirectory(), cache + "/");
        EXPECT_TRUE(Tools::DirectoryExists(cache));
        // The folder did not exist before, so this is the mode it was created with: access for its
        // owner alone.
        EXPECT_EQ(fs::status(cache).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    const ScopedEnv noXdg("XDG_CACHE_HOME", nullptr);
    const ScopedEnv home("HOME", folder.c_str());
    EXPECT_EQ(Tools::GetTempDirectory(), folder + "/.cache/");
}

TEST_F(ToolsFilesTest, KnownFolders)
{
    EXPECT_EQ(Tools::GetKnownFolderPath(Tools::CSIDL_PROGRAM_FILES), "/usr");
    EXPECT_EQ(Tools::GetKnownFolderPath(Tools::CSIDL_PROGRAM_FILESX86), "/opt");
    // An identifier that is not one of the known ones is an error, not an empty path.
    EXPECT_APP_ERROR(Tools::GetKnownFolderPath(0x05), 38);

    const ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", folder.c_str());
    EXPECT_EQ(Tools::GetLocalAppDataDirectory(), folder + "/.local/share");
    EXPECT_TRUE(Tools::DirectoryExists(folder + "/.local/share"));

    const std::string data = folder + "/data";
    // Hides the unset value from above. The objects are destroyed in reverse order, so each puts
    // back what it found and the original value returns last.
    const ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    EXPECT_EQ(Tools::GetKnownFolderPath(Tools::CSIDL_LOCAL_APPDATA), data);

    // The path leads through a regular file, so the folder cannot be created, whoever runs the
    // test.
    const std::string blocked = Write("file", "x") + "/data";
    const ScopedEnv unusable("XDG_DATA_HOME", blocked.c_str());
    EXPECT_APP_ERROR(Tools::GetLocalAppDataDirectory(), 38);
}

TEST_F(ToolsFilesTest, DataFolderChoice)
{
    const std::string data = folder + "/data";
    const ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    const std::string underData = data + "/Quenrix/DHCP Server";

    const std::string work = fs::canonical(folder).string() + "/work";
    Tools::MakeDirectory(work);
    Tools::ChangeDirectory(work);
    // Outside the installed places the working directory itself is the data folder, even though
    // XDG_DATA_HOME is set.
    EXPECT_EQ(Tools::GetDataDirectory(), work);

    // The last name merely begins with the same letters as /usr, yet the same result is expected
    // for it.
    for (const char* installed : {"/usr/share", "/usr", "/usrlocal"})
    {
        // Which of these folders exist depends on the machine, so a missing one is passed over.
        if (!Tools::DirectoryExists(installed))
            continue;
        Tools::ChangeDirectory(installed);
        EXPECT_EQ(Tools::GetDataDirectory(), underData) << installed;
    }
}
