#pragma once

#include <string>

// Whole-file reading of regular files only: a folder, a FIFO or a device is refused before
// anything is read from it, so a read can never block.
class RegularFile
{
public:
    // Raises 39 when the file cannot be opened or is not a regular file, 40 on a read error.
    static std::string Read(const std::string& fileName);
};
