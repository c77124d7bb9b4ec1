#include "AddressManager.h"

#include "AppException.h"
#include "Assert.h"
#include "RegularFile.h"
#include "Settings.h"
#include "Tools.h"
#include "TransactionManager.h"

namespace
{

constexpr unsigned int noIndex = ~0u;
// About a third of a millisecond of copying.
constexpr std::size_t leasesCopiedAtOnce = 2048;
// About twice what the lease list takes for one lease.
constexpr std::uint64_t leaseRoom = 1024;
constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;

// The stored form of the leases file: every LF preceded by an added CR.
std::string ToStoredForm(const std::vector<unsigned char>& content)
{
    std::string stored;
    stored.reserve(content.size() + content.size() / 16);
    for (const unsigned char byte : content)
    {
        // A CR already standing before the LF is kept as well: CR LF is stored as CR CR LF, so
        // that reading can restore it exactly.
        if (byte == LF)
            stored += static_cast<char>(CR);
        stored += static_cast<char>(byte);
    }
    return stored;
}

std::vector<unsigned char> FromStoredForm(const std::string& stored)
{
    std::vector<unsigned char> content;
    content.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(stored[i]);
        // Only a CR directly before an LF is dropped. Of CR CR LF the first CR stays, because a CR
        // follows it, and the result is CR LF again; a lone CR or one at the end is content.
        if (byte == CR && i + 1 < stored.size() && static_cast<unsigned char>(stored[i + 1]) == LF)
            continue;
        content.push_back(byte);
    }
    return content;
}
}

// takenAddresses is declared before leases in the class, so the set exists when the list is given
// it.
AddressManager::AddressManager(Settings* settings, TransactionManager* transactionManager)
    : takenAddresses(std::make_shared<AddressRuns>()),
      leases(*takenAddresses),
      nextReservationSequence(0),
      settings(settings),
      transactionManager(transactionManager),
      leasesFileName("leases.dat")
{
    ZORVIK_ASSERT(settings != nullptr && transactionManager != nullptr);
    // Offers and leases must count in the same set, or FindFreeAddress could return an address
    // that is already on offer.
    transactionManager->ShareOfferedAddresses(takenAddresses);
    try
    {
        LoadLeases();
    }
    catch (const AppException&)
    {
        // A missing or unreadable start-up file leaves the list empty.
    }
}

AddressManager::~AddressManager()
{
    try
    {
        // Reads the settings, so they must outlive the manager.
        if (!settings->GetPreferredListeningAddress().IsZero())
            SaveLeases();
    }
    catch (...)
    {
        // Nothing may leave a destructor; the save reports nothing anyway.
    }
}

unsigned int AddressManager::GetAddressReservationsCount() const
{
    return static_cast<unsigned int>(addressReservations.size());
}

AddressReservation AddressManager::GetAddressReservation(unsigned int index) const
{
    ZORVIK_ASSERT(index < addressReservations.size());
    return addressReservations[index].reservation;
}

void AddressManager::AddAddressReservation(const AddressReservation& reservation)
{
    // Throws before anything is touched, so a refused reservation leaves the vector, both maps and
    // the taken set unchanged.
    ValidateAddressReservation(reservation, noIndex);
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    // Sequences grow with each append and erasing keeps the order, so they rank entries as indexes
    // do without being renumbered: after entry 0 of 0, 1, 2 is removed, indexes 0 and 1 carry
    // sequences 1 and 2.
    addressReservations.push_back({reservation, nextReservationSequence++});
    IndexReservation(addressReservations.back());
}

void AddressManager::SetAddressReservation(unsigned int index, const AddressReservation& reservation)
{
    ZORVIK_ASSERT(index < addressReservations.size());
    ValidateAddressReservation(reservation, index);
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    ReservationEntry& entry = addressReservations[index];
    // Must run before the assignment below, since the old addresses are the keys to erase. The
    // entry keeps its sequence and so its rank.
    UnindexReservation(entry);
    entry.reservation = reservation;
    IndexReservation(entry);
}

void AddressManager::RemoveAddressReservation(unsigned int index)
{
    ZORVIK_ASSERT(index < addressReservations.size());
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    // The maps and the taken set need the entry's addresses, so they are cleared before the entry
    // is erased.
    UnindexReservation(addressReservations[index]);
    addressReservations.erase(addressReservations.begin() + index);
}

void AddressManager::ValidateAddressReservation(const AddressReservation& reservation, unsigned int skipIndex) const
{
    const IPv4Address address = reservation.GetIPAddress();
    if (address.GetBroadcastAddress(settings->GetSubnetMaskPrefixLength()) != settings->GetBroadcastAddress())
        throw AppException(ErrorOtherSubnet);

    // Entries are unique by hardware address and by IP address, so at most one entry matches
    // each; the one earlier in index order decides, as a pass over the entries would.
    const std::optional<std::uint64_t> skipped =
        skipIndex < addressReservations.size() ? std::optional<std::uint64_t>(addressReservations[skipIndex].sequence)
                                                : std::nullopt;
    std::optional<std::uint64_t> sameHardware;
    const auto byHardware = reservationsByHardwareAddress.find(HardwareAddressKey(reservation.GetHardwareAddress()));
    // A number compares unequal to an empty optional, so with nothing to skip every match counts.
    // When an entry is being edited, a match with itself is ignored.
    if (byHardware != reservationsByHardwareAddress.end() && byHardware->second.second != skipped)
        sameHardware = byHardware->second.second;
    std::optional<std::uint64_t> sameAddress;
    const auto byAddress = reservationsByAddress.find(address);
    if (byAddress != reservationsByAddress.end() && byAddress->second.second != skipped)
        sameAddress = byAddress->second.second;

    // If the hardware address matches sequence 4 and the IP address sequence 2, the IP address
    // error is raised. If one entry matches both, the sequences are equal and the hardware address
    // error wins.
    if (sameHardware && (!sameAddress || *sameHardware <= *sameAddress))
        throw AppException(ErrorHardwareAddressReserved);
    if (sameAddress)
        throw AppException(ErrorIPAddressReserved);
}

IPv4Address AddressManager::GetReservedAddress(const HardwareAddress& hardwareAddress) const
{
    // Takes no lock, which relies on reservations staying unchanged while the server runs.
    const auto found = reservationsByHardwareAddress.find(HardwareAddressKey(hardwareAddress));
    return found == reservationsByHardwareAddress.end() ? IPv4Address() : found->second.first;
}

unsigned int AddressManager::GetLeasesCount() const
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    return static_cast<unsigned int>(leases.Count());
}

Lease AddressManager::GetLease(unsigned int index) const
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    return leases.At(index);
}

std::vector<Lease> AddressManager::GetLeases() const
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    return leases.ToVector();
}

void AddressManager::AddLease(const HardwareAddress& hardwareAddress, const IPv4Address& address, const int& duration)
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    // Without this the address would keep its former lease beside the new one and could be found
    // under two clients.
    RemoveLease(address);
    leases.Append(Lease(hardwareAddress, address, duration));
}

void AddressManager::RemoveLease(const IPv4Address& address)
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    leases.RemoveFirst(address);
}

void AddressManager::ReleaseAddress(const IPv4Address& address)
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    // The lease is ended but not removed, so ChooseOfferAddress can still find it and give a
    // returning client its former address.
    leases.ExpireFirst(address);
}

int AddressManager::FindLeaseIndex(const HardwareAddress& hardwareAddress) const
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    return leases.FindFirstIndex(hardwareAddress);
}

IPv4Address AddressManager::GetLeasedAddress(const HardwareAddress& hardwareAddress) const
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    // The pointer leads into the list, so the address is copied out while the lock is still held.
    const Lease* lease = FindClientLease(hardwareAddress);
    return lease ? lease->GetIPAddress() : IPv4Address();
}

bool AddressManager::IsAddressLeasedTo(const HardwareAddress& hardwareAddress, const IPv4Address& address) const
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    // A client without a lease holds no address, 0.0.0.0 included.
    const Lease* lease = FindClientLease(hardwareAddress);
    return lease != nullptr && lease->GetIPAddress() == address;
}

const HardwareAddress& AddressManager::DeclinedAddressHolder()
{
    // Must come before the holder, whose constructor reads these bytes. Both are built on the
    // first call, which also makes them usable during the start-up of other objects.
    static const unsigned char zeros[6] = {};
    static const HardwareAddress holder(zeros, sizeof zeros, Ethernet10Mb);
    return holder;
}

void AddressManager::HoldDeclinedAddress(const HardwareAddress& client, const IPv4Address& address, int duration)
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    const Lease* lease = FindClientLease(client);
    if (lease == nullptr || lease->GetIPAddress() != address || lease->IsExpired())
        return;
    leases.RemoveFirst(client);
    leases.Append(Lease(DeclinedAddressHolder(), address, duration));
}

bool AddressManager::IsAddressAvailable(const IPv4Address& address, const std::optional<HardwareAddress>& client)
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    const unsigned char prefixLength = settings->GetSubnetMaskPrefixLength();
    return !IsReservedForAnother(address, client) && !leases.HasUnexpiredLease(address) &&
           !transactionManager->IsAddressOffered(address) && IsInPoolRange(address) &&
           address.GetBroadcastAddress(prefixLength) == settings->GetBroadcastAddress() && !IsServerAddress(address);
}

bool AddressManager::IsAddressHeldByAnother(const IPv4Address& address, const HardwareAddress& client)
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    // The declined-address holder's holds count against every client, one sending its address too.
    const bool leasedToAnother = client == DeclinedAddressHolder() ? leases.HasUnexpiredLease(address)
                                                                   : leases.HasUnexpiredLeaseOfAnother(address, client);
    return leasedToAnother || transactionManager->IsAddressOffered(address) || IsServerAddress(address);
}

IPv4Address AddressManager::FindFreeAddress()
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    // The pool addresses in the subnet of the pool start, lowest first.
    const IPv4Address start = settings->GetPoolStartAddress();
    const IPv4Address subnetEnd = settings->GetBroadcastAddress();
    const IPv4Address end = std::min(settings->GetPoolEndAddress(), subnetEnd);
    if (start > end)
        throw AppException(ErrorNoFreeAddress);

    leases.Sync();
    std::optional<IPv4Address> candidate = takenAddresses->FirstFreeFrom(start);
    if (candidate && *candidate < end && IsServerAddress(*candidate))
        candidate = takenAddresses->FirstFreeFrom(*candidate + 1);
    if (!candidate || *candidate > end || IsServerAddress(*candidate))
        throw AppException(ErrorNoFreeAddress);
    return *candidate;
}

IPv4Address AddressManager::ChooseOfferAddress(DHCPMessage* dhcpDiscoverMessage)
{
    ZORVIK_ASSERT(dhcpDiscoverMessage != nullptr);
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    const HardwareAddress client = dhcpDiscoverMessage->GetClientHardwareAddress();
    const IPv4Address leased = GetLeasedAddress(client);

    // While someone else holds the reserved address, the client is served as one without a
    // reservation and keeps its lease.
    const IPv4Address reserved = GetReservedAddress(client);
    if (!reserved.IsZero() && !IsAddressHeldByAnother(reserved, client))
    {
        if (!leased.IsZero())
            RemoveLease(leased);
        return reserved;
    }

    if (!leased.IsZero())
    {
        if (!IsInPoolRange(leased))
            RemoveLease(leased);
        else if (!IsAddressHeldByAnother(leased, client) && !IsReservedForAnother(leased, client))
            return leased;
    }

    const MessageOptions& options = dhcpDiscoverMessage->Options();
    if (options.IsPresent(OptionRequestedIPAddress))
    {
        const IPv4Address requested = options.GetRequestedIPAddress();
        if (IsAddressAvailable(requested))
            return requested;
    }
    return FindFreeAddress();
}

void AddressManager::SetLeasesFileName(const std::string& fileName)
{
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    leasesFileName = fileName;
    // What the newly named file holds is unknown, so the next SaveLeasesIfChanged has to write.
    savedLeasesChange.reset();
}

void AddressManager::LoadLeases(const std::string& fileName)
{
    if (!Tools::FileExists(fileName))
        throw AppException(ErrorFileNotExists);
    const std::vector<unsigned char> content =
        RegularFile::Decode([&] { return FromStoredForm(RegularFile::Read(fileName, MAX_LEASES_FILE_SIZE)); });
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    ParseLeases(content);
    if (fileName == leasesFileName)
        savedLeasesChange = leases.ChangeCount();
}

void AddressManager::LoadLeases()
{
    LoadLeases(leasesFileName);
}

void AddressManager::ParseLeases(const std::vector<unsigned char>& serializedContent)
{
    // Decoded whole, and room found for the list, before the list changes.
    const std::vector<Lease> parsed = RegularFile::Decode([&] {
        std::vector<Lease> decoded;
        for (const std::vector<unsigned char>& record : Serializable::DeserializeGroup(serializedContent))
            decoded.emplace_back(record);
        RegularFile::EnsureRoom(decoded.size() * leaseRoom);
        return decoded;
    });
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    RegularFile::Decode([&] { leases.Assign(parsed); });
}

void AddressManager::SaveLeases(const std::string& fileName)
{
    SaveLeases(fileName, false);
}

void AddressManager::SaveLeases()
{
    SaveLeases(leasesFileName);
}

void AddressManager::SaveLeasesIfChanged()
{
    SaveLeases(leasesFileName, true);
}

std::vector<unsigned char> AddressManager::SerializeLeases() const
{
    return Serializable::SerializeGroup(leases.TakeSnapshot(leasesMutex, leasesCopiedAtOnce).records);
}

const Lease* AddressManager::FindClientLease(const HardwareAddress& hardwareAddress) const
{
    // A client sending that address must not take, renew or release the held addresses.
    if (hardwareAddress == DeclinedAddressHolder())
        return nullptr;
    return leases.FindFirst(hardwareAddress);
}

bool AddressManager::IsInPoolRange(const IPv4Address& address) const
{
    // Both ends belong to the pool.
    return settings->GetPoolStartAddress() <= address && address <= settings->GetPoolEndAddress();
}

// While the server runs, the preferred listening address is the one it listens on: the listener
// makes the address it chooses the preferred one at every start, and the settings change only
// while the server is stopped.
bool AddressManager::IsServerAddress(const IPv4Address& address) const
{
    const IPv4Address server = settings->GetPreferredListeningAddress();
    return !server.IsZero() && address == server;
}

bool AddressManager::IsReservedForAnother(const IPv4Address& address,
                                          const std::optional<HardwareAddress>& client) const
{
    const auto found = reservationsByAddress.find(address);
    // Without a client, a reservation for anyone blocks the address.
    return found != reservationsByAddress.end() && (!client || found->second.first != *client);
}

void AddressManager::IndexReservation(const ReservationEntry& entry)
{
    const HardwareAddress hardwareAddress = entry.reservation.GetHardwareAddress();
    const IPv4Address address = entry.reservation.GetIPAddress();
    // Validation has already ruled out duplicates, so a failed insertion means that the maps and
    // the vector disagree.
    const bool unique = reservationsByHardwareAddress.emplace(HardwareAddressKey(hardwareAddress), std::make_pair(address, entry.sequence)).second &&
                        reservationsByAddress.emplace(address, std::make_pair(hardwareAddress, entry.sequence)).second;
    ZORVIK_ASSERT(unique);
    // The reservation is one holder among several. An address both reserved and leased is held
    // twice and stays taken when the reservation goes.
    takenAddresses->Add(address);
}

// Only the copy of the list is taken under the lock: the receive thread never waits for the disk.
void AddressManager::SaveLeases(const std::string& fileName, bool onlyWhenChanged)
{
    // One save at a time, so that the change recorded last is the one the file holds.
    std::lock_guard<std::mutex> saving(savingMutex);
    std::string name;
    {
        std::lock_guard<std::recursive_mutex> lock(leasesMutex);
        if (onlyWhenChanged && savedLeasesChange == leases.ChangeCount())
            return;
        name = fileName;
    }
    // A change made after the copy stays due.
    std::uint64_t change = 0;
    std::vector<unsigned char> content;
    {
        const LeaseList::Snapshot snapshot = leases.TakeSnapshot(leasesMutex, leasesCopiedAtOnce);
        change = snapshot.changeCount;
        content = Serializable::SerializeGroup(snapshot.records);
    }
    if (afterLeasesCopied)
        afterLeasesCopied();
    try
    {
        Tools::ReplaceFileContent(name, ToStoredForm(content));
    }
    catch (const AppException&)
    {
        // Not reported: the lease list stays in memory and the former file whole.
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(leasesMutex);
    if (name == leasesFileName)
        savedLeasesChange = change;
}

void AddressManager::UnindexReservation(const ReservationEntry& entry)
{
    // The counterpart of IndexReservation: both maps and the holder count must be undone together.
    reservationsByHardwareAddress.erase(HardwareAddressKey(entry.reservation.GetHardwareAddress()));
    reservationsByAddress.erase(entry.reservation.GetIPAddress());
    takenAddresses->Remove(entry.reservation.GetIPAddress());
}
