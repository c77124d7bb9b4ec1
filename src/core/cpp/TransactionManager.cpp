/*
 * Keeps the open transactions by id, along with a count of offers per address, the set of clients
 * and the address runs shared with outside holders. AddTransaction and Remove update all of these
 * together, so every removal, whether by id, by expiry or in the destructor, goes through Remove.
 * Holders are kept as weak pointers, so this class does not keep their runs alive.
 */
#include "TransactionManager.h"

#include "Assert.h"
#include "Clock.h"

#include <vector>

namespace
{
std::int32_t SecondsBetween(std::time_t earlier, std::time_t later)
{
    return Clock::Difference(static_cast<std::uint32_t>(later), static_cast<std::uint32_t>(earlier));
}
}

TransactionManager::TransactionManager() : transactionTimeout(3), sweepInterval(1), lastSweepTime(Clock::Now()) {}

TransactionManager::~TransactionManager()
{
    // The ids are copied first because RemoveTransaction erases from the table being walked. Going
    // through it also takes the offered addresses out of runs that outlive this object.
    std::vector<int> ids;
    for (const auto& entry : transactions)
        ids.push_back(entry.first);
    for (const int id : ids)
        RemoveTransaction(id);
}

bool TransactionManager::TransactionExists(int id) const
{
    return transactions.count(id) != 0;
}

Transaction& TransactionManager::Transactions(int transactionID)
{
    const auto found = transactions.find(transactionID);
    ZORVIK_ASSERT(found != transactions.end());
    return *found->second;
}

void TransactionManager::RemoveTransaction(int id)
{
    const auto found = transactions.find(id);
    ZORVIK_ASSERT(found != transactions.end());
    Remove(found);
}

// The erase must come last, since it destroys the transaction whose address and client the two
// calls before it read.
void TransactionManager::Remove(Table::iterator entry)
{
    ReleaseOffered(entry->second->GetOfferedAddress());
    clients.Remove(entry->second->GetClientIdentifier());
    transactions.erase(entry);
}

bool TransactionManager::IsAddressOffered(const IPv4Address& address) const
{
    return offeredAddresses.count(address.GetValue()) != 0;
}

bool TransactionManager::TransactionExistsForClient(const ClientIdentifier& clientIdentifier) const
{
    return clients.Contains(clientIdentifier);
}

void TransactionManager::AddTransaction(int id, const IPv4Address& offeredAddress,
                                        const ClientIdentifier& clientIdentifier)
{
    // A known id leaves the existing transaction, its address and its client as they are, and
    // nothing is counted twice.
    if (TransactionExists(id))
        return;
    transactions.emplace(id, std::make_unique<Transaction>(id, offeredAddress, clientIdentifier));
    HoldOffered(offeredAddress);
    clients.Add(clientIdentifier);
}

void TransactionManager::RemoveExpiredTransactions()
{
    const std::time_t now = Clock::Now();
    // Both limits are strict: with the constructor's values a sweep needs at least 2 seconds since
    // the last one, and a transaction goes once its last message is 4 seconds old.
    if (SecondsBetween(lastSweepTime, now) <= sweepInterval)
        return;
    // Entries are collected before any is erased, so the walk never steps on from an erased
    // iterator.
    std::vector<Table::iterator> expired;
    for (auto entry = transactions.begin(); entry != transactions.end(); ++entry)
        if (SecondsBetween(entry->second->GetLastMessageTime(), now) > transactionTimeout)
            expired.push_back(entry);
    for (const auto entry : expired)
        Remove(entry);
    lastSweepTime = Clock::Now();
}

void TransactionManager::ShareOfferedAddresses(const std::shared_ptr<AddressRuns>& runs)
{
    ZORVIK_ASSERT(runs != nullptr);
    // The new runs first receive the offers already open; later changes reach them through
    // HoldOffered and ReleaseOffered.
    for (const auto& entry : transactions)
        runs->Add(entry.second->GetOfferedAddress());
    offeredAddressHolders.push_back(runs);
}

void TransactionManager::HoldOffered(const IPv4Address& address)
{
    // Counts transactions per address, starting from zero for a new one. If two hold the same
    // address, removing one leaves the count at 1 and IsAddressOffered still true.
    ++offeredAddresses[address.GetValue()];
    for (auto holder = offeredAddressHolders.begin(); holder != offeredAddressHolders.end();)
    {
        if (const std::shared_ptr<AddressRuns> runs = holder->lock())
        {
            runs->Add(address);
            ++holder;
        }
        else
        {
            // Holders whose runs are gone are dropped here; ReleaseOffered merely skips them.
            holder = offeredAddressHolders.erase(holder);
        }
    }
}

void TransactionManager::ReleaseOffered(const IPv4Address& address)
{
    const auto offered = offeredAddresses.find(address.GetValue());
    ZORVIK_ASSERT(offered != offeredAddresses.end());
    if (--offered->second == 0)
        offeredAddresses.erase(offered);
    for (const std::weak_ptr<AddressRuns>& holder : offeredAddressHolders)
        if (const std::shared_ptr<AddressRuns> runs = holder.lock())
            runs->Remove(address);
}
