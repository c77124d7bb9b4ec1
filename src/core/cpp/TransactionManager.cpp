#include "TransactionManager.h"

#include "Assert.h"
#include "Clock.h"

#include <algorithm>
#include <vector>

namespace
{
std::uint32_t Low32(std::time_t time)
{
    return static_cast<std::uint32_t>(time);
}

std::int32_t SecondsBetween(std::time_t earlier, std::time_t later)
{
    return Clock::Difference(Low32(later), Low32(earlier));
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
    return *Stored(transactionID)->second;
}

void TransactionManager::RemoveTransaction(int id)
{
    const Table::iterator entry = Stored(id);
    Unlist(*entry->second, entry->second->GetLastMessageTime());
    Forget(entry);
}

TransactionManager::Table::iterator TransactionManager::Stored(int id)
{
    const auto found = transactions.find(id);
    ZORVIK_ASSERT(found != transactions.end());
    return found;
}

void TransactionManager::Forget(Table::iterator entry)
{
    const Transaction& transaction = *entry->second;
    ReleaseOffered(transaction.offeredAddress);
    clients.Remove(transaction.clientIdentifier);
    transactions.erase(entry);
}

void TransactionManager::ForgetAll(const std::vector<Transaction*>& listed)
{
    // The look-ups of a batch go before its removals: being independent, their cache misses
    // overlap, which in a large table is most of what a removal costs.
    constexpr std::size_t batchSize = 32;
    Table::iterator found[batchSize];
    for (std::size_t begin = 0; begin < listed.size(); begin += batchSize)
    {
        const std::size_t count = std::min(batchSize, listed.size() - begin);
        for (std::size_t i = 0; i < count; ++i)
            found[i] = Stored(listed[begin + i]->transactionID);
        for (std::size_t i = 0; i < count; ++i)
            Forget(found[i]);
    }
}

void TransactionManager::List(Transaction& transaction)
{
    std::vector<Transaction*>& second = bySecond[Low32(transaction.GetLastMessageTime())];
    transaction.tableLink.slot = second.size();
    second.push_back(&transaction);
}

void TransactionManager::Unlist(const Transaction& transaction, std::time_t time)
{
    const auto second = bySecond.find(Low32(time));
    ZORVIK_ASSERT(second != bySecond.end());
    std::vector<Transaction*>& listed = second->second;
    const std::size_t slot = transaction.tableLink.slot;
    ZORVIK_ASSERT(slot < listed.size() && listed[slot] == &transaction);
    listed[slot] = listed.back();
    listed[slot]->tableLink.slot = slot;
    listed.pop_back();
    if (listed.empty())
        bySecond.erase(second);
}

void TransactionManager::Retime(Transaction& transaction, std::time_t previousTime)
{
    if (Low32(transaction.GetLastMessageTime()) == Low32(previousTime))
        return;
    Unlist(transaction, previousTime);
    List(transaction);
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
    if (TransactionExists(id))
        return;
    Transaction& transaction =
        *transactions.emplace(id, std::make_unique<Transaction>(id, offeredAddress, clientIdentifier)).first->second;
    transaction.tableLink.table = this;
    List(transaction);
    HoldOffered(offeredAddress);
    clients.Add(clientIdentifier);
}

void TransactionManager::RemoveExpiredTransactions()
{
    const std::time_t now = Clock::Now();
    if (SecondsBetween(lastSweepTime, now) <= sweepInterval)
        return;
    // Idle for more than transactionTimeout, the difference read as signed 32 bits: the times
    // from now - INT32_MAX up to now - transactionTimeout - 1, which may wrap past 0.
    const std::uint32_t oldest = Low32(now) - static_cast<std::uint32_t>(INT32_MAX);
    const std::uint32_t newest = Low32(now) - static_cast<std::uint32_t>(transactionTimeout) - 1;
    const auto removeSeconds = [this](std::uint32_t from, std::uint32_t to) {
        auto second = bySecond.lower_bound(from);
        while (second != bySecond.end() && second->first <= to)
        {
            ForgetAll(second->second);
            second = bySecond.erase(second);
        }
    };
    if (oldest <= newest)
    {
        removeSeconds(oldest, newest);
    }
    else
    {
        removeSeconds(oldest, UINT32_MAX);
        removeSeconds(0, newest);
    }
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
