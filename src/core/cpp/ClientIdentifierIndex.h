#pragma once

#include "ClientIdentifier.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A counted set of client identifiers with look-ups in constant time on average: a flat table
// of small slots probed in order, so a look-up mostly touches one slot, and the identifiers'
// bytes beside it, read only when the hashes agree.
class ClientIdentifierIndex
{
public:
    void Add(const ClientIdentifier& clientIdentifier);
    // Precondition: the identifier is counted.
    void Remove(const ClientIdentifier& clientIdentifier);
    bool Contains(const ClientIdentifier& clientIdentifier) const;

private:
    struct Slot
    {
        std::uint32_t hash;
        std::uint32_t count;  // 0: the slot is empty
        std::uint32_t key;    // index into keys
    };

    // The slot holding the identifier, or the empty slot where it would go.
    std::size_t Find(std::uint32_t hash, const ClientIdentifier& clientIdentifier) const;
    void Grow();

    std::vector<Slot> table;
    std::size_t used = 0;
    std::vector<std::string> keys;
    std::vector<std::uint32_t> freeKeys;
};
