#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Line-end style of a text file, from its first LF.
enum EOLStyle
{
    EOLWindows = 0,
    EOLUnix = 1,
    EOLUnknown = 2
};

// Small stateless helpers: text, numbers, line ends, files, folders and the environment.
// Texts are 8-bit UTF-8 strings; paths use "/".
namespace Tools
{
// Known folders for GetKnownFolderPath.
constexpr int CSIDL_LOCAL_APPDATA = 0x1C;
constexpr int CSIDL_PROGRAM_FILES = 0x26;
constexpr int CSIDL_PROGRAM_FILESX86 = 0x2A;

// Text and numbers.
bool IsPowerOfTwo(unsigned int value);
std::size_t CountCharacter(const std::string& text, char character);
// Removes the blanks (0x20 only) at both ends.
void Trim(std::string& text);
// Runs of the delimiter count as one; then the text is cut at each delimiter.
std::vector<std::string> Split(std::string text, char delimiter);
std::vector<std::string> SplitBySpaces(std::string text);
// Decimal digits only, 0 to 2147483647; anything else raises 24.
int StringToInt(const std::string& text);
std::string IntToString(int value);
void ToLower(std::string& text);
bool StartsWith(const std::string& text, const std::string& prefix);

// Line ends. Raise 39 (cannot open), 40 (read, or a file larger than maxFileSize or than the
// memory left), 41 (write), 42 (no LF at all).
EOLStyle DetectEOL(const std::string& fileName, std::uint64_t maxFileSize);
void ConvertEOL(const std::string& fileName, EOLStyle from, EOLStyle to, std::uint64_t maxFileSize);
void ConvertFileToWindowsEOL(const std::string& fileName, std::uint64_t maxFileSize);

// Writes a temporary file beside fileName and renames it over fileName, so a failure leaves
// the old file whole and a symbolic link at that name is replaced, never followed. Saves of one
// file at once, in threads or processes, each write a temporary of their own; one left by a
// writer that was killed is reused or removed by the next save. Raises 41.
void ReplaceFileContent(const std::string& fileName, const std::string& content);
// The same, but a file at that name that the user may not write raises 41 and stays whole.
void ReplaceWritableFileContent(const std::string& fileName, const std::string& content);

// Files, folders and paths.
bool FileExists(const std::string& fileName);
bool IsValidPath(const std::string& path);
std::string NormalizePath(const std::string& path);
// The value of the variable; the empty text when it is not set.
std::string GetEnv(const std::string& name);
// The TEMP folder followed by "/" (the user's cache folder when TEMP is not set).
std::string GetTempDirectory();
std::string GetWorkingDirectory();
void ChangeDirectory(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and every missing parent folder; failures are not reported.
void MakeDirectory(const std::string& path);
// Raises 38 when the folder cannot be found or made.
std::string GetKnownFolderPath(int csidl);
std::string GetLocalAppDataDirectory();
std::string AppendPath(const std::string& path, const std::string& more);
// Raises 38.
std::string GetDataDirectory();
void SleepMilliseconds(unsigned int milliseconds);

// 8 bytes, least significant first. DeserializeUInt64 needs exactly 8 bytes.
std::vector<unsigned char> SerializeUInt64(std::uint64_t value);
std::uint64_t DeserializeUInt64(const std::vector<unsigned char>& serializedData);

// True when one of argv[0] to argv[argc - 1] equals argument, both trimmed and lower-cased.
bool ContainsArgument(int argc, char** argv, std::string argument);

// UTF-8 to a new[] NUL-terminated wide text, released by the caller with delete[].
wchar_t* ToWideString(const std::string& text);
// A NUL-terminated wide text to UTF-8.
std::string FromWideString(const wchar_t* text);
}
