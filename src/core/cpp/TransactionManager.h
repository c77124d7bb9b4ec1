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
    friend class Transaction;
    using Table = std::unordered_map<int, std::unique_ptr<Transaction> >;

    // Precondition: TransactionExists(id).
    Table::iterator Stored(int id);
    // Releases the transaction's offered address and client and destroys it; taking it out of
    // bySecond is the caller's part.
    void Forget(Table::iterator entry);
    // Forget for each, the caller taking them out of bySecond.
    void ForgetAll(const std::vector<Transaction*>& listed);
    void List(Transaction& transaction);
    // Takes the transaction out of the second of `time`, where it is listed.
    void Unlist(const Transaction& transaction, std::time_t time);
    // Moves a stored transaction whose lastMessageTime has just changed to its new second.
    void Retime(Transaction& transaction, std::time_t previousTime);
    void HoldOffered(const IPv4Address& address);
    void ReleaseOffered(const IPv4Address& address);

    Table transactions;
    // How many open transactions offer each address, and the client identifiers of all.
    std::unordered_map<std::uint32_t, unsigned int> offeredAddresses;
    ClientIdentifierIndex clients;
    // The open transactions by the low 32 bits of their lastMessageTime, each second's in no
    // order, so that the idle ones are found without a walk of the others.
    std::map<std::uint32_t, std::vector<Transaction*> > bySecond;
    std::vector<std::weak_ptr<AddressRuns> > offeredAddressHolders;
    int transactionTimeout;
    int sweepInterval;
    std::time_t lastSweepTime;
};
