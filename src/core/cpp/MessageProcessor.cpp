#include "MessageProcessor.h"

#include "AddressManager.h"
#include "AppException.h"
#include "Assert.h"
#include "DHCPMessage.h"
#include "Listener.h"
#include "LogItem.h"
#include "LogManager.h"
#include "Settings.h"
#include "TransactionManager.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int replyOp = 2;
// Option 51 carries 0 to 2147483646 seconds; a configured duration outside is clamped.
constexpr int maximumLeaseTime = 2147483646;

// Tells a lost datagram from other failures: SendACK and SendNAK swallow these two codes, since
// the client can ask again, and pass on the rest.
bool IsSendError(const AppException& exception)
{
    return exception.GetCode() == ErrorPartlySent || exception.GetCode() == ErrorSend;
}

int ToLeaseTime(int leaseDuration)
{
    // A duration of -5 becomes 0 and 2147483647 becomes 2147483646, while 3600 passes unchanged.
    return std::clamp(leaseDuration, 0, maximumLeaseTime);
}

// op 2 and the request's hardware address, transaction id, broadcast bit and relay address;
// everything else stays as a new message has it (zeros, empty names).
void SetReplyHeader(DHCPMessage& reply, const DHCPMessage& request)
{
    reply.SetOp(replyOp);
    reply.SetClientHardwareAddress(request.GetClientHardwareAddress());
    reply.SetTransactionID(request.GetTransactionID());
    reply.SetBroadcastFlag(request.GetBroadcastFlag());
    reply.SetGatewayIPAddress(request.GetGatewayIPAddress());
}
}

// The pointers are kept, not owned, so the four objects must outlive this one. The listener comes
// later through SetListener.
MessageProcessor::MessageProcessor(AddressManager* addressManager, Settings* settings,
                                   TransactionManager* transactionManager, LogManager* logManager)
    : addressManager(addressManager),
      settings(settings),
      listener(nullptr),
      transactionManager(transactionManager),
      logManager(logManager)
{
    ZORVIK_ASSERT(addressManager != nullptr);
    ZORVIK_ASSERT(settings != nullptr);
    ZORVIK_ASSERT(transactionManager != nullptr);
    ZORVIK_ASSERT(logManager != nullptr);
}

MessageProcessor::~MessageProcessor() = default;

void MessageProcessor::SetListener(Listener* newListener)
{
    ZORVIK_ASSERT(newListener != nullptr);
    listener = newListener;
}

void MessageProcessor::Process(DHCPMessage* message)
{
    ZORVIK_ASSERT(listener != nullptr);
    transactionManager->RemoveExpiredTransactions();
    try
    {
        const int messageType = message->Options().GetMessageType();
        // Clients behind a relay agent are not on the listening link, and the all-zero Ethernet
        // address is the declined addresses' holder: such messages change nothing and are only
        // logged as ignored.
        if (!message->GetGatewayIPAddress().IsZero() ||
            message->GetClientHardwareAddress() == AddressManager::DeclinedAddressHolder())
        {
            LogReceived(message, true);
            return;
        }
        switch (messageType)
        {
        case DHCPDISCOVER:
            ProcessDiscover(message);
            break;
        case DHCPREQUEST:
            ProcessRequest(message);
            break;
        case DHCPRELEASE:
            ProcessRelease(message);
            break;
        case DHCPINFORM:
            ProcessInform(message);
            break;
        case DHCPDECLINE:
            ProcessDecline(message);
            break;
        default:
            // DHCPOFFER, DHCPACK and DHCPNAK are dropped without a trace.
            break;
        }
    }
    catch (const AppException& exception)
    {
        if (exception.GetCode() != ErrorOptionNotPresent)
            throw AppException(exception.GetCode());
    }
}

void MessageProcessor::ProcessDiscover(DHCPMessage* message)
{
    const ClientIdentifier clientIdentifier = message->GetClientIdentifier();
    const int transactionID = message->GetTransactionID();
    HardwareAddress hardwareAddress = message->GetClientHardwareAddress();

    // A client in the middle of an exchange, or a reused transaction id, waits for the sweep.
    const bool duplicate = transactionManager->TransactionExistsForClient(clientIdentifier) ||
                           transactionManager->TransactionExists(transactionID);
    LogReceived(message, duplicate);
    if (duplicate)
        return;

    // The address is chosen before AddTransaction, so if the choice raises, no transaction is left
    // behind to block the client's next try.
    IPv4Address offeredAddress = addressManager->ChooseOfferAddress(message);
    transactionManager->AddTransaction(transactionID, offeredAddress, clientIdentifier);

    DHCPMessage offer;
    SetReplyHeader(offer, *message);
    offer.SetYourIPAddress(offeredAddress);
    offer.Options().SetMessageType(DHCPOFFER);
    SetConfigurationOptions(offer.Options(), true);
    const std::unique_ptr<RawMessage> bytes(ToRawMessage(offer, message));

    try
    {
        listener->SendBroadcast(bytes.get());
        logManager->AddLogItem(DHCPOfferSent, &hardwareAddress, &offeredAddress, false);
        // Marks the offer as made only after the send has succeeded; ProcessRequest ignores a
        // transaction in another state.
        transactionManager->Transactions(transactionID).SetLastMessageType(DHCPOFFER);
    }
    catch (const AppException&)
    {
        // The offer did not go out: the transaction stays at DHCPDISCOVER until it is swept.
    }
}

// Sorts a REQUEST by what it carries. With a transaction it can only accept the offer: own server
// identifier, requested address equal to the offered one, client address zero. Without one, a
// requested address and a zero client address mean a restarting client, and a client address alone
// means a renewal. Other combinations get no reply.
void MessageProcessor::ProcessRequest(DHCPMessage* message)
{
    ZORVIK_ASSERT(message != nullptr && message->Options().GetMessageType() == DHCPREQUEST);
    const int transactionID = message->GetTransactionID();
    HardwareAddress hardwareAddress = message->GetClientHardwareAddress();
    IPv4Address clientAddress = message->GetClientIPAddress();
    const MessageOptions& options = message->Options();
    const bool hasServerIdentifier = options.IsPresent(OptionServerIdentifier);
    const bool hasRequestedAddress = options.IsPresent(OptionRequestedIPAddress);

    if (transactionManager->TransactionExists(transactionID))
    {
        // A reference into the transaction manager: ProcessRequestSelecting removes the entry, so
        // do not use it after that call.
        const Transaction& transaction = transactionManager->Transactions(transactionID);
        if (transaction.GetLastMessageType() != DHCPOFFER)
            return;
        LogReceived(message, false);
        // Anything else, a client that chose another server's offer included, stays unanswered.
        if (hasServerIdentifier && options.GetServerIdentifier() == listener->GetListeningAddress() &&
            clientAddress.IsZero() && hasRequestedAddress &&
            options.GetRequestedIPAddress() == transaction.GetOfferedAddress())
        {
            ProcessRequestSelecting(message);
        }
        return;
    }

    LogReceived(message, false);
    if (hasServerIdentifier)
        return; // selecting an offer that is no longer open here, or another server's
    if (hasRequestedAddress)
    {
        // An address not leased to this client gets no reply at all, not a DHCPNAK.
        if (clientAddress.IsZero() &&
            addressManager->IsAddressLeasedTo(hardwareAddress, options.GetRequestedIPAddress()))
        {
            ProcessRequestInitReboot(message);
        }
        return;
    }
    if (!clientAddress.IsZero())
        ProcessRequestRenewing(message);
}

void MessageProcessor::ProcessRequestSelecting(DHCPMessage* message)
{
    const int transactionID = message->GetTransactionID();
    // The acknowledgement comes before the removal because the address is read from the
    // transaction. A failed send still closes the transaction; another error raised by SendACK
    // leaves it open.
    SendACK(message, transactionManager->Transactions(transactionID).GetOfferedAddress());
    transactionManager->RemoveTransaction(transactionID);
}

void MessageProcessor::ProcessRequestInitReboot(DHCPMessage* message)
{
    CheckRequestedAddress(message, message->Options().GetRequestedIPAddress());
}

void MessageProcessor::ProcessRequestRenewing(DHCPMessage* message)
{
    CheckRequestedAddress(message, message->GetClientIPAddress());
}

void MessageProcessor::CheckRequestedAddress(DHCPMessage* message, const IPv4Address& address)
{
    const HardwareAddress hardwareAddress = message->GetClientHardwareAddress();
    const IPv4Address reservedAddress = addressManager->GetReservedAddress(hardwareAddress);
    // A reservation counts once nobody else holds its address; until then the client is served
    // as one without a reservation.
    const bool reservationInForce =
        !reservedAddress.IsZero() && !addressManager->IsAddressHeldByAnother(reservedAddress, hardwareAddress);
    // A reserved client keeps its reserved address, inside the pool range or not, as it is
    // offered that address without further tests.
    const bool ownReservation = reservationInForce && reservedAddress == address;

    if (!ownReservation)
    {
        // Outside the pool range, offered in an open exchange, or the client is reserved another.
        const bool inPoolRange =
            settings->GetPoolStartAddress() <= address && address <= settings->GetPoolEndAddress();
        if (!inPoolRange || transactionManager->IsAddressOffered(address) || reservationInForce)
        {
            SendNAK(message);
            return;
        }
    }
    // The old lease goes first, so a client refused below has lost it.
    const IPv4Address leasedAddress = addressManager->GetLeasedAddress(hardwareAddress);
    if (!leasedAddress.IsZero())
        addressManager->RemoveLease(leasedAddress);
    if (!ownReservation && !addressManager->IsAddressAvailable(address, hardwareAddress))
    {
        SendNAK(message);
        return;
    }
    SendACK(message, address);
}

// Serves both DHCPREQUEST and DHCPINFORM. Only a request stores a lease and carries the lease
// time; an inform passes a zero yourAddress and gets the subnet's configuration alone.
void MessageProcessor::SendACK(DHCPMessage* message, const IPv4Address& yourAddress)
{
    HardwareAddress hardwareAddress = message->GetClientHardwareAddress();
    IPv4Address clientAddress = message->GetClientIPAddress();
    const bool isRequest = message->Options().GetMessageType() == DHCPREQUEST;

    // The lease is stored even when the acknowledgement cannot be sent.
    if (isRequest)
        addressManager->AddLease(hardwareAddress, yourAddress, settings->GetLeaseDuration());

    DHCPMessage ack;
    SetReplyHeader(ack, *message);
    ack.SetClientIPAddress(clientAddress);
    ack.SetYourIPAddress(yourAddress);
    ack.Options().SetMessageType(DHCPACK);
    SetConfigurationOptions(ack.Options(), isRequest);
    const std::unique_ptr<RawMessage> bytes(ToRawMessage(ack, message));

    try
    {
        SendToClient(bytes.get(), clientAddress);
        logManager->AddLogItem(DHCPAckSent, &hardwareAddress, &clientAddress, false);
    }
    catch (const AppException& exception)
    {
        if (!IsSendError(exception))
            throw AppException(exception.GetCode());
    }
}

// Carries no configuration options, so it is serialised directly by the message and not through
// ToRawMessage, which would follow the parameter request list.
void MessageProcessor::SendNAK(DHCPMessage* message)
{
    HardwareAddress hardwareAddress = message->GetClientHardwareAddress();
    IPv4Address clientAddress = message->GetClientIPAddress();

    DHCPMessage nak;
    SetReplyHeader(nak, *message);
    MessageOptions& options = nak.Options();
    options.SetMessageType(DHCPNAK);
    options.SetServerIdentifier(listener->GetListeningAddress());
    // The test is needed because reading an absent option raises, and Process would then drop the
    // refusal silently.
    if (message->Options().IsPresent(OptionClientIdentifier))
        options.SetClientIdentifier(message->Options().GetClientIdentifier());
    const std::unique_ptr<RawMessage> bytes(nak.ToRawMessage(message->GetMaximumReplySize()));

    try
    {
        SendToClient(bytes.get(), clientAddress);
        logManager->AddLogItem(DHCPNakSent, &hardwareAddress, &clientAddress, false);
    }
    catch (const AppException& exception)
    {
        if (!IsSendError(exception))
            throw AppException(exception.GetCode());
    }
}

void MessageProcessor::ProcessInform(DHCPMessage* message)
{
    LogReceived(message, false);
    // The zero address means that none is assigned: the client already has one and asks for
    // options only.
    SendACK(message, IPv4Address());
}

void MessageProcessor::ProcessRelease(DHCPMessage* message)
{
    LogReceived(message, false);
    const IPv4Address clientAddress = message->GetClientIPAddress();
    // A release from a client that does not hold the address is logged but changes nothing.
    if (addressManager->IsAddressLeasedTo(message->GetClientHardwareAddress(), clientAddress))
        addressManager->ReleaseAddress(clientAddress);
}

void MessageProcessor::ProcessDecline(DHCPMessage* message)
{
    const MessageOptions& options = message->Options();
    if (!options.IsPresent(OptionRequestedIPAddress) ||
        (options.IsPresent(OptionServerIdentifier) &&
         options.GetServerIdentifier() != listener->GetListeningAddress()))
    {
        return;
    }
    // Only the client that holds the address can tell it is in use elsewhere.
    addressManager->HoldDeclinedAddress(message->GetClientHardwareAddress(), options.GetRequestedIPAddress(),
                                        settings->GetLeaseDuration());
}

void MessageProcessor::LogReceived(DHCPMessage* message, bool ignored)
{
    HardwareAddress hardwareAddress = message->GetClientHardwareAddress();
    IPv4Address clientAddress = message->GetClientIPAddress();
    switch (message->Options().GetMessageType())
    {
    case DHCPDISCOVER:
        logManager->AddLogItem(DHCPDiscoverReceived, &hardwareAddress, nullptr, ignored);
        break;
    case DHCPREQUEST:
        logManager->AddLogItem(DHCPRequestReceived, &hardwareAddress, &clientAddress, ignored);
        break;
    case DHCPRELEASE:
        logManager->AddLogItem(DHCPReleaseReceived, &hardwareAddress, &clientAddress, ignored);
        break;
    case DHCPINFORM:
        logManager->AddLogItem(DHCPInformReceived, &hardwareAddress, &clientAddress, ignored);
        break;
    default:
        break;  // no event type for the others
    }
}

// Shared by offer and acknowledgement so both describe the subnet alike. A zero gateway or DNS
// address means not configured, and its option is left out, not sent as 0.0.0.0.
void MessageProcessor::SetConfigurationOptions(MessageOptions& options, bool withLeaseTime) const
{
    if (withLeaseTime)
        options.SetIPAddressLeaseTime(ToLeaseTime(settings->GetLeaseDuration()));
    options.SetServerIdentifier(listener->GetListeningAddress());
    const IPv4Address gateway = settings->GetDefaultGateway();
    if (!gateway.IsZero())
        options.SetRouter(gateway);
    options.SetSubnetMask(settings->GetSubnetMaskPrefixLength());
    // DNS 2 alone goes out as the only DNS server.
    const IPv4Address dns1 = settings->GetDNSAddress1();
    const IPv4Address dns2 = settings->GetDNSAddress2();
    if (!dns1.IsZero())
    {
        options.SetDNSAddress1(dns1);
        if (!dns2.IsZero())
            options.SetDNSAddress2(dns2);
    }
    else if (!dns2.IsZero())
    {
        options.SetDNSAddress1(dns2);
    }
    options.SetBroadcastAddress(settings->GetBroadcastAddress());
    options.SetRawOptions(settings->GetAdditionalOptions());
}

// The caller owns the returned message; both callers put it into a unique_ptr at once. The request
// also limits the reply's size.
RawMessage* MessageProcessor::ToRawMessage(DHCPMessage& reply, DHCPMessage* request)
{
    const MessageOptions& requestOptions = request->Options();
    const std::size_t maximumSize = request->GetMaximumReplySize();
    if (!requestOptions.IsPresent(OptionParameterRequestList))
        return reply.ToRawMessage(maximumSize);
    std::vector<unsigned char> parameterRequestList = requestOptions.GetParameterRequestList();
    return reply.ToRawMessage(parameterRequestList, maximumSize);
}

// A client address of zero means the client cannot yet be reached at an address of its own. The
// request's broadcast bit is copied into the reply but does not decide here.
void MessageProcessor::SendToClient(RawMessage* reply, const IPv4Address& clientAddress)
{
    if (clientAddress.IsZero())
        listener->SendBroadcast(reply);
    else
        listener->SendTo(reply, clientAddress);
}
