/*
 * Packs several byte sequences into one and splits them again, with the length before each item as
 * the only boundary.
 */
#include "Serializable.h"

#include "AppException.h"

#include <cstdint>

namespace
{
constexpr std::size_t lengthSize = 4;
}

std::vector<unsigned char> Serializable::SerializeGroup(const std::vector<std::vector<unsigned char> >& items)
{
    std::size_t total = 0;
    for (const auto& item : items)
        total += lengthSize + item.size();

    std::vector<unsigned char> bytes;
    bytes.reserve(total);
    for (const auto& item : items)
    {
        const auto length = static_cast<std::uint32_t>(item.size());
        // Lowest byte first: a length of 300 is written as 44 1 0 0.
        for (std::size_t i = 0; i < lengthSize; ++i)
            bytes.push_back(static_cast<unsigned char>(length >> (8 * i)));
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    return bytes;
}

std::vector<std::vector<unsigned char> > Serializable::DeserializeGroup(const std::vector<unsigned char>& bytes)
{
    std::vector<std::vector<unsigned char> > items;
    std::size_t offset = 0;
    while (offset < bytes.size())
    {
        // The offset never passes the end, so these subtractions cannot wrap, whereas adding a
        // large damaged length to a 32-bit offset could.
        if (bytes.size() - offset < lengthSize)
            throw AppException(ErrorFileReading);
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < lengthSize; ++i)
            length |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
        offset += lengthSize;
        if (bytes.size() - offset < length)
            throw AppException(ErrorFileReading);
        // An empty item written by SerializeGroup does not come back, so the positions after it
        // shift.
        if (length > 0)
            items.emplace_back(bytes.begin() + offset, bytes.begin() + offset + length);
        offset += length;
    }
    return items;
}
