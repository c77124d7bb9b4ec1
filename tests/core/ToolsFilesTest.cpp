/*
 * Checks the file, folder and environment functions of Tools against the real file system. Every
 * test starts with a fresh folder under /tmp, writes its input there, calls Tools, and then reads
 * back the content, modes and number of entries. Failures are expected as numeric application
 * error codes. Cases that depend on file permissions run the call in a child process without root
 * rights, and the parent checks what is left on disk. Environment variables are changed through
 * scoped objects, so one test does not leak settings into the next.
 */
#include "ErrorCodes.h"
#include "TestFiles.h"
#include "Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Owns the folder of one test. The working directory is saved as well, because some tests change
// it and it belongs to the whole process.
class ToolsFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and is copied only afterwards.
        char pattern[] = "/tmp/zorvik-tools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        startDirectory = fs::current_path();
    }
    void TearDown() override
    {
        // Leave the folder before deleting it, or the process would stand in a removed directory
        // when the next test starts.
        fs::current_path(startDirectory);
        fs::remove_all(folder);
    }

    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the content is on file
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        // A file that cannot be opened reads as an empty string, so a comparison with non-empty
        // text also shows that the file exists.
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string folder;
    fs::path startDirectory;
};
}

TEST_F(ToolsFilesTest, DetectEOLFromTheFirstLF)
{
    // CR at index 511 and LF at 512 fall on either side of a 512-byte edge: a reader working in
    // such blocks must remember the CR from the block before.
    std::string boundary(600, 'x');
    boundary[511] = '\r';
    boundary[512] = '\n';
    // The counterpart: an LF at index 512 with no CR before it must still count as Unix.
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
        EXPECT_EQ(Tools::DetectEOL(Write("f.txt", c.content)), c.style) << c.content.size();
    EXPECT_APP_ERROR(Tools::DetectEOL(folder + "/missing.txt"), 39);
    EXPECT_APP_ERROR(Tools::DetectEOL(folder), 39);
}

TEST_F(ToolsFilesTest, ConvertsToWindowsLineEnds)
{
    // The first LF decides. If it has no CR, each bare LF gets one and existing pairs are not
    // doubled; if it has one, the file stays as it is, even with a bare LF later on. A CR that
    // follows an LF is kept as an ordinary character.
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
        Tools::ConvertFileToWindowsEOL(path);
        EXPECT_EQ(Read(path), c.converted) << c.content;
    }
    // Without any LF there is no style to convert from: the call fails and must leave the content
    // alone.
    const std::string path = Write("f.txt", "abc");
    EXPECT_APP_ERROR(Tools::ConvertFileToWindowsEOL(path), 42);
    EXPECT_EQ(Read(path), "abc");
    EXPECT_APP_ERROR(Tools::ConvertFileToWindowsEOL(folder + "/missing.txt"), 39);
}

TEST_F(ToolsFilesTest, ReplacingAFileLeavesNoTraceAndDoesNotFollowLinks)
{
    const std::string target = Write("target.txt", "keep\n");
    const std::string link = folder + "/settings.cfg";
    fs::create_symlink(target, link);
    // Under the usual umask a new file gets 0644, so 0640 shows later whether the mode was carried
    // over to the new content.
    chmod(target.c_str(), 0640);

    // The link itself gives way to a regular file with the converted content, while its former
    // target keeps the old text.
    Tools::ConvertFileToWindowsEOL(link);
    EXPECT_EQ(Read(target), "keep\n");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Read(link), "keep\r\n");

    Tools::ReplaceFileContent(target, "new");
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    // Two entries, target.txt and settings.cfg: no helper file may stay behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

    EXPECT_APP_ERROR(Tools::ReplaceFileContent(folder + "/missing/x.txt", "x"), 41);
    EXPECT_APP_ERROR(Tools::ReplaceFileContent(folder, "x"), 41);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(ToolsFilesTest, AFileTheUserMayNotWriteIsNotReplaced)
{
    // mkdtemp makes the folder accessible to its owner only, so without this the child could not
    // even reach the files in it.
    HandToUnprivilegedUser(folder);
    const std::string readOnly = Write("read-only.cfg", "a\nb\n");
    const std::string writable = Write("writable.cfg", "old");
    const std::string link = folder + "/link.cfg";
    fs::create_symlink(readOnly, link);
    for (const std::string& path : {readOnly, writable, link})
        HandToUnprivilegedUser(path);
    // The mode is cut down last, after the content has been written. The folder stays writable, so
    // only the file's own mode can be the reason for a refusal.
    chmod(readOnly.c_str(), 0444);

    // The helper gives 0 for no error and -1 when the child failed, so expecting 41 also rules out
    // a child that never made the call.
    EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { Tools::ConvertFileToWindowsEOL(readOnly); }), 41);
    EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { Tools::ReplaceWritableFileContent(readOnly, "x"); }), 41);
    EXPECT_EQ(Read(readOnly), "a\nb\n");
    EXPECT_EQ(fs::status(readOnly).permissions() & fs::perms::all, fs::perms(0444));

    EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { Tools::ReplaceWritableFileContent(writable, "new"); }), 0);
    EXPECT_EQ(Read(writable), "new");
    // A link at the name is replaced; the read-only file it points to is not touched.
    EXPECT_EQ(AppErrorCodeAsUnprivilegedUser([&] { Tools::ConvertFileToWindowsEOL(link); }), 0);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Read(link), "a\r\nb\r\n");
    EXPECT_EQ(Read(readOnly), "a\nb\n");
    // The three files made above and nothing else, after refused as well as successful calls.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST_F(ToolsFilesTest, FilesAndFolders)
{
    const std::string file = Write("a.txt", "x");
    EXPECT_TRUE(Tools::FileExists(file));
    EXPECT_TRUE(Tools::FileExists(folder));
    EXPECT_FALSE(Tools::FileExists(folder + "/none"));
    EXPECT_TRUE(Tools::DirectoryExists(folder));
    EXPECT_FALSE(Tools::DirectoryExists(file));
    EXPECT_FALSE(Tools::DirectoryExists(folder + "/none"));

    // Two missing levels and a blank in the name: parents are created too, and a second call on an
    // existing folder is no error.
    const std::string nested = folder + "/one/two words/three";
    Tools::MakeDirectory(nested);
    EXPECT_TRUE(Tools::DirectoryExists(nested));
    Tools::MakeDirectory(nested);
    EXPECT_TRUE(Tools::DirectoryExists(nested));

    Tools::ChangeDirectory(nested);
    // The system reports the working directory with links resolved, so the expected path has to be
    // made canonical as well.
    EXPECT_EQ(Tools::GetWorkingDirectory(), fs::canonical(nested).string());
    // A missing folder raises nothing here and leaves the working directory where it was.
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
        EXPECT_EQ(Tools::GetTempDirectory(), "/var/tmp//");
    }
    // TEMP stays unset until the end of the test, so the lookups below fall through to
    // XDG_CACHE_HOME and then to .cache under HOME.
    const ScopedEnv temp("TEMP", nullptr);
    const std::string cache = folder + "/cache/home";
    {
        const ScopedEnv xdg("XDG_CACHE_HOME", cache.c_str());
        EXPECT_EQ(Tools::GetTempDirectory(), cache + "/");
        EXPECT_TRUE(Tools::DirectoryExists(cache));
        // The cache folder is created on demand with mode 0700, for its owner alone.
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
    EXPECT_APP_ERROR(Tools::GetKnownFolderPath(0x05), 38);

    const ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", folder.c_str());
    EXPECT_EQ(Tools::GetLocalAppDataDirectory(), folder + "/.local/share");
    EXPECT_TRUE(Tools::DirectoryExists(folder + "/.local/share"));

    const std::string data = folder + "/data";
    const ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    EXPECT_EQ(Tools::GetKnownFolderPath(Tools::CSIDL_LOCAL_APPDATA), data);

    // A path below a regular file cannot be created by anyone, root included, so this fails
    // whoever runs the test.
    const std::string blocked = Write("file", "x") + "/data";
    // The third change of this variable in the test. The objects are destroyed in reverse order,
    // so the value from before the test comes back last.
    const ScopedEnv unusable("XDG_DATA_HOME", blocked.c_str());
    EXPECT_APP_ERROR(Tools::GetLocalAppDataDirectory(), 38);
}

TEST_F(ToolsFilesTest, DataFolderChoice)
{
    const std::string data = folder + "/data";
    const ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    const std::string underData = data + "/Quenrix/DHCP Server";

    // Only the existing part can be made canonical, since work is created on the next line.
    const std::string work = fs::canonical(folder).string() + "/work";
    Tools::MakeDirectory(work);
    Tools::ChangeDirectory(work);
    EXPECT_EQ(Tools::GetDataDirectory(), work);

    // From these places the data folder moves below XDG_DATA_HOME instead of staying in the
    // working directory. Folders the machine does not have are skipped.
    for (const char* installed : {"/usr/share", "/usr", "/usrlocal"})
    {
        if (!Tools::DirectoryExists(installed))
            continue;
        Tools::ChangeDirectory(installed);
        EXPECT_EQ(Tools::GetDataDirectory(), underData) << installed;
    }
}
