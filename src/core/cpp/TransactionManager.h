#pragma once

#include "ClientIdentifier.h"
#include "IPv4Address.h"
#include "Transaction.h"

#include <ctime>
#include <map>
#include <memory>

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

private:
    std::map<int, std::unique_ptr<Transaction> > transactions;
    // How many open transactions offer each address.
    std::map<IPv4Address, unsigned int> offeredAddresses;
    int transactionTimeout;
    int sweepInterval;
    std::time_t lastSweepTime;
};
