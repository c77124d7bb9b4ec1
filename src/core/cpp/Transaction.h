#pragma once

#include "ClientIdentifier.h"
#include "IPv4Address.h"

#include <ctime>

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
    int transactionID;
    IPv4Address offeredAddress;
    int lastMessageType;
    ClientIdentifier clientIdentifier;
    std::time_t lastMessageTime;
};
