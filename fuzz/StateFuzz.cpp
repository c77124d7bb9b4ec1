// Arbitrary bytes as a leases file content and as a settings file. Whatever loads must save
// and load back to the same bytes; nothing may fail but with the codes of a bad file.
#include "AddressManager.h"
#include "AppException.h"
#include "Assert.h"
#include "Settings.h"
#include "TransactionManager.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace
{
// The same name comes back for each input in one process, while the process id keeps fuzzers
// running side by side out of each other's files.
std::string FileName(const char* name)
{
    // tmpfs when there is one: the settings file is written with fsync.
    const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return folder + "/zorvik-fuzz-" + std::to_string(getpid()) + "-" + name;
}

std::string Read(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    // Takes raw bytes without skipping whitespace; the empty braces are the end iterator. A file
    // that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

struct Core
{
    Core() : manager(&settings, &transactions)
    {
        settings.SetAddressManager(&manager);
        manager.SetLeasesFileName(FileName("leases.dat"));
    }
    ~Core() { unlink(FileName("leases.dat").c_str()); }
    Settings settings;
    TransactionManager transactions;
    // Declared last: its constructor uses both members above, and its destructor still reads the
    // settings.
    AddressManager manager;
};

void FuzzLeases(const std::vector<unsigned char>& content)
{
    Core core;
    try
    {
        core.manager.ParseLeases(content);
    }
    catch (const AppException& e)
    {
        ZORVIK_ASSERT(e.GetCode() == 40);
        ZORVIK_ASSERT(core.manager.GetLeasesCount() == 0);
        return;
    }
    const std::vector<unsigned char> serialized = core.manager.SerializeLeases();
    // Outside the try block, so an exception on bytes that SerializeLeases itself wrote ends the
    // run.
    core.manager.ParseLeases(serialized);
    ZORVIK_ASSERT(core.manager.SerializeLeases() == serialized);
}

void FuzzSettings(const std::string& content)
{
    const std::string fileName = FileName("settings.cfg");
    // The temporary stream closes at the end of this statement, so Load finds the complete file.
    std::ofstream(fileName, std::ios::binary) << content;
    Core core;
    try
    {
        core.settings.Load(fileName);
    }
    catch (const AppException& e)
    {
        // No return here, unlike in FuzzLeases: whatever state the failed load leaves must still
        // save and reload.
        ZORVIK_ASSERT(e.GetCode() == 30 || e.GetCode() == 31 || e.GetCode() == 42);
    }
    core.settings.Save(fileName);
    const std::string saved = Read(fileName);

    Core reloaded;
    reloaded.settings.Load(fileName);
    reloaded.settings.Save(fileName);
    ZORVIK_ASSERT(Read(fileName) == saved);
    unlink(fileName.c_str());
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The low bit of the first byte picks the target: 0x01 goes to the leases, 0x02 to the
    // settings. A one-byte input tests an empty payload.
    if (data[0] & 1)
        FuzzLeases(std::vector<unsigned char>(data + 1, data + size));
    else
        FuzzSettings(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
