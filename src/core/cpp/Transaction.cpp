#include "Transaction.h"

#include "Assert.h"
#include "Clock.h"
#include "MessageOptions.h"
#include "TransactionManager.h"

namespace
{
// The type that must precede messageType, or 0 when any may.
int RequiredPredecessor(int messageType)
{
    switch (messageType)
    {
    case DHCPOFFER:
        return DHCPDISCOVER;
    case DHCPREQUEST:
        return DHCPOFFER;
    case DHCPRELEASE:
        return DHCPREQUEST;
    default:
        return 0;
    }
}
}

Transaction::Transaction(int id, const IPv4Address& offeredAddress, const ClientIdentifier& clientIdentifier)
    : transactionID(id),
      offeredAddress(offeredAddress),
      lastMessageType(DHCPDISCOVER),
      clientIdentifier(clientIdentifier),
      lastMessageTime(Clock::Now())
{
    ZORVIK_ASSERT(!offeredAddress.IsZero());
}

int Transaction::GetTransactionID() const
{
    return transactionID;
}

IPv4Address Transaction::GetOfferedAddress() const
{
    return offeredAddress;
}

int Transaction::GetLastMessageType() const
{
    return lastMessageType;
}

std::time_t Transaction::GetLastMessageTime() const
{
    return lastMessageTime;
}

ClientIdentifier Transaction::GetClientIdentifier() const
{
    return clientIdentifier;
}

void Transaction::SetLastMessageType(int messageType)
{
    const int predecessor = RequiredPredecessor(messageType);
    ZORVIK_ASSERT(predecessor == 0 || lastMessageType == predecessor);
    lastMessageType = messageType;
    const std::time_t previousTime = lastMessageTime;
    lastMessageTime = Clock::Now();
    if (tableLink.table != nullptr)
        tableLink.table->Retime(*this, previousTime);
}
