/*
 * Counts identifiers in a hash table with open addressing and linear probing. Add, Remove and
 * Contains hash the identifier, and Find walks from its home slot to the match or the first empty
 * slot, so no gap may open between an entry and its home. The bytes sit in keys and slots refer to
 * them by index, so slots can move without touching the strings.
 */
#include "ClientIdentifierIndex.h"

#include "Assert.h"


namespace
{
std::string BytesOf(const ClientIdentifier& clientIdentifier)
{
    std::string bytes(clientIdentifier.GetLength(), '\0');
    for (unsigned char i = 0; i < clientIdentifier.GetLength(); ++i)
        bytes[i] = static_cast<char>(clientIdentifier[i]);
    return bytes;
}

bool SameBytes(const std::string& bytes, const ClientIdentifier& clientIdentifier)
{
    if (bytes.size() != clientIdentifier.GetLength())
        return false;
    // The cast matters where char is signed: a stored 0xFF would read as -1 and differ from 255.
    for (unsigned char i = 0; i < clientIdentifier.GetLength(); ++i)
        if (static_cast<unsigned char>(bytes[i]) != clientIdentifier[i])
            return false;
    return true;
}

// FNV-1a, then mixed so that the low bits, which pick the slot, depend on every byte.
std::uint32_t HashOf(const ClientIdentifier& clientIdentifier)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char i = 0; i < clientIdentifier.GetLength(); ++i)
        hash = (hash ^ clientIdentifier[i]) * 1099511628211ull;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return static_cast<std::uint32_t>(hash);
}
}

void ClientIdentifierIndex::Add(const ClientIdentifier& clientIdentifier)
{
    // At most three quarters full, so probe runs stay short.
    if (4 * (used + 1) > 3 * table.size())
        Grow();
    // The slot is looked up only after Grow, which moves entries. With 16 slots and 12 used, 4 *
    // 13 > 48 grows the table even if this identifier is already counted.
    const std::uint32_t hash = HashOf(clientIdentifier);
    Slot& slot = table[Find(hash, clientIdentifier)];
    if (slot.count++ > 0)
        return;
    slot.hash = hash;
    if (freeKeys.empty())
    {
        slot.key = static_cast<std::uint32_t>(keys.size());
        keys.push_back(BytesOf(clientIdentifier));
    }
    else
    {
        slot.key = freeKeys.back();
        freeKeys.pop_back();
        keys[slot.key] = BytesOf(clientIdentifier);
    }
    ++used;
}

void ClientIdentifierIndex::Remove(const ClientIdentifier& clientIdentifier)
{
    ZORVIK_ASSERT(!table.empty());
    std::size_t hole = Find(HashOf(clientIdentifier), clientIdentifier);
    ZORVIK_ASSERT(table[hole].count > 0);
    if (--table[hole].count > 0)
        return;
    --used;
    keys[table[hole].key].clear();
    freeKeys.push_back(table[hole].key);

    // Close the gap: move back every later entry of the probe run whose home slot does not lie
    // cyclically after the hole and up to the entry itself.
    const std::size_t mask = table.size() - 1;
    for (std::size_t next = (hole + 1) & mask; table[next].count > 0; next = (next + 1) & mask)
    {
        const std::size_t home = table[next].hash & mask;
        // With hole 3 and next 5, homes 4 and 5 stay, and home 3 moves back. Across the end, with
        // hole 14 and next 1 of 16, homes 15, 0 and 1 stay.
        const bool staysAfterHole = hole < next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (staysAfterHole)
            continue;
        table[hole] = table[next];
        table[next].count = 0;
        hole = next;
    }
}

bool ClientIdentifierIndex::Contains(const ClientIdentifier& clientIdentifier) const
{
    if (table.empty())
        return false;
    return table[Find(HashOf(clientIdentifier), clientIdentifier)].count > 0;
}

std::size_t ClientIdentifierIndex::Find(std::uint32_t hash, const ClientIdentifier& clientIdentifier) const
{
    // The size is 16 or a doubling of it, so the mask equals a modulo. The load limit leaves an
    // empty slot that ends the walk.
    const std::size_t mask = table.size() - 1;
    std::size_t index = hash & mask;
    while (table[index].count > 0 && (table[index].hash != hash || !SameBytes(keys[table[index].key], clientIdentifier)))
        index = (index + 1) & mask;
    return index;
}

void ClientIdentifierIndex::Grow()
{
    std::vector<Slot> old(table.empty() ? 16 : 2 * table.size(), Slot{0, 0, 0});
    old.swap(table);
    const std::size_t mask = table.size() - 1;
    for (const Slot& slot : old)
    {
        if (slot.count == 0)
            continue;
        // Entries are distinct, so the stored hash alone places them and no bytes are compared.
        std::size_t index = slot.hash & mask;
        while (table[index].count > 0)
            index = (index + 1) & mask;
        table[index] = slot;
    }
}
