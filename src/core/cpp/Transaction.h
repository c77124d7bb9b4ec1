#pragma once

#include "ClientIdentifier.h"
#include "IPv4Address.h"

#include <cstddef>
#include <ctime>

class TransactionManager;

// One open DISCOVER/OFFER/REQUEST exchange with one client, keyed by its transaction id.
class Transaction
{
public:
    // Precondition: offeredAddress is not 0.0.0.0.
    Transaction(int id, const IPv4Address& offeredAddress, const ClientIdentifier& clientIdentifier);

    int GetTransactionID() const;
    IPv4Address GetOfferedAddress() const;
    int GetLastMessageType() const;
    std::time_t GetLastMessageTime() const;
    ClientIdentifier GetClientIdentifier() const;

    // The exchange moves DISCOVER -> OFFER -> REQUEST -> RELEASE; other types may be set at any time.
    void SetLastMessageType(int messageType);

private:
    friend class TransactionManager;

    // Where the table that stores the transaction keeps it in the order of last message times.
    // A copy is stored nowhere, so it is not linked; a stored transaction is never assigned over.
    struct TableLink
    {
        TableLink() = default;
        TableLink(const TableLink&) {}
        TableLink& operator=(const TableLink&) = delete;
        TransactionManager* table = nullptr;
        // Index among the table's transactions of the same second.
        std::size_t slot = 0;
    };

    int transactionID;
    IPv4Address offeredAddress;
    int lastMessageType;
    ClientIdentifier clientIdentifier;
    std::time_t lastMessageTime;
    TableLink tableLink;
};
