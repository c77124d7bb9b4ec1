#pragma once

#include "AppException.h"

#include <cstdint>
#include <new>
#include <string>

// Whole-file reading of regular files only: a folder, a FIFO or a device is refused before
// anything is read from it, so a read can never block. Content that does not fit in memory is
// a reading error, as is a file larger than the program could have written.
class RegularFile
{
public:
    // Raises 39 when the file cannot be opened or is not a regular file, 40 on a read error and
    // when the file is larger than maxSize (unread) or than the memory left.
    static std::string Read(const std::string& fileName, std::uint64_t maxSize);

    // Runs the decoding of a file's content: a failed allocation becomes 40.
    template <typename Decoding>
    static auto Decode(Decoding decoding) -> decltype(decoding())
    {
        try
        {
            return decoding();
        }
        catch (const std::bad_alloc&)
        {
            throw AppException(ErrorFileReading);
        }
    }

    // Raises 40 unless that many bytes of memory can be had now; they are given back at once.
    // Taken before a step that builds what it decoded piece by piece and cannot stop half-way.
    static void EnsureRoom(std::uint64_t bytes);
};
