#pragma once

#include "AddressRuns.h"
#include "ClientIdentifier.h"
#include "ClientIdentifierIndex.h"
#include "IPv4Address.h"
#include "Transaction.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

// The open exchanges by transaction id. Used by the receive thread only; no lock.
class TransactionManager
{
public:
    TransactionManager();
    ~TransactionManager();
    TransactionManager(const TransactionManager&) = delete;
    TransactionManager& operator=(const TransactionManager&) = delete;

    bool TransactionExists(int id) const;
    // Precondition: TransactionExists(transactionID).
    Transaction& Transactions(int transactionID);
    // Precondition: TransactionExists(id).
    void RemoveTransaction(int id);
    // True when an open transaction offers the address, whatever its step.
    bool IsAddressOffered(const IPv4Address& address) const;
    bool TransactionExistsForClient(const ClientIdentifier& clientIdentifier) const;
    // Keeps an existing transaction of the same id unchanged.
    void AddTransaction(int id, const IPv4Address& offeredAddress, const ClientIdentifier& clientIdentifier);
    // At most once in sweepInterval: drops the transactions idle for more than transactionTimeout.
    void RemoveExpiredTransactions();
    // From now on, for as long as runs lives, every open transaction's offered address is also
    // held in runs: those open now at once, later ones when added, each until it is removed.
    void ShareOfferedAddresses(const std::shared_ptr<AddressRuns>& runs);

private:
    using Table = std::map<int, std::unique_ptr<Transaction> >;

    void Remove(Table::iterator entry);
    void HoldOffered(const IPv4Address& address);
    void ReleaseOffered(const IPv4Address& address);

    Table transactions;
    // How many open transactions offer each address, and the client identifiers of all.
    std::unordered_map<std::uint32_t, unsigned int> offeredAddresses;
    ClientIdentifierIndex clients;
    std::vector<std::weak_ptr<AddressRuns> > offeredAddressHolders;
    int transactionTimeout;
    int sweepInterval;
    std::time_t lastSweepTime;
};
