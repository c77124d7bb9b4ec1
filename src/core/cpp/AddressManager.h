#pragma once

#include "AddressReservation.h"
#include "AddressRuns.h"
#include "DHCPMessage.h"
#include "HardwareAddress.h"
#include "HardwareAddressKey.h"
#include "IPv4Address.h"
#include "Lease.h"
#include "LeaseList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Settings;
class TransactionManager;

// The reservations and the leases, the choice of the address to offer, and the leases file.
// Every lease operation holds leasesMutex; the reservations change only while the server is
// stopped.
class AddressManager
{
public:
    // The largest leases file that the program can write. A new lease replaces the one of its
    // address, so there is at most one lease per address, 2^32. A record with a 16-byte
    // hardware address is 56 bytes and its byte count 4 more; the stored form, with a CR
    // added before each LF, is at most twice that. In all 515,396,075,520 bytes (480 GiB).
    static constexpr std::uint64_t MAX_LEASES_FILE_SIZE = (1ull << 32) * (4 + 40 + HardwareAddress::MAX_LENGTH) * 2;

    // Loads "leases.dat" of the current directory, ignoring every error.
    AddressManager(Settings* settings, TransactionManager* transactionManager);
    // Saves the leases file when a preferred listening address is set.
    ~AddressManager();
    AddressManager(const AddressManager&) = delete;
    AddressManager& operator=(const AddressManager&) = delete;

    unsigned int GetAddressReservationsCount() const;
    // Precondition for the index operations: index below the count.
    AddressReservation GetAddressReservation(unsigned int index) const;
    // Raise 23, 21 or 22 and change nothing when the reservation conflicts.
    void AddAddressReservation(const AddressReservation& reservation);
    void SetAddressReservation(unsigned int index, const AddressReservation& reservation);
    void RemoveAddressReservation(unsigned int index);
    // skipIndex names the entry left out of the comparison (all ones: none).
    void ValidateAddressReservation(const AddressReservation& reservation, unsigned int skipIndex) const;
    // 0.0.0.0 when the client has no reservation.
    IPv4Address GetReservedAddress(const HardwareAddress& hardwareAddress) const;

    unsigned int GetLeasesCount() const;
    Lease GetLease(unsigned int index) const;
    std::vector<Lease> GetLeases() const;
    void AddLease(const HardwareAddress& hardwareAddress, const IPv4Address& address, const int& duration);
    void RemoveLease(const IPv4Address& address);
    void ReleaseAddress(const IPv4Address& address);
    // Of the client's first lease in list order, expired or not: -1 / 0.0.0.0 when there is none.
    int FindLeaseIndex(const HardwareAddress& hardwareAddress) const;
    // These two see no lease for the declined-address holder's hardware address.
    IPv4Address GetLeasedAddress(const HardwareAddress& hardwareAddress) const;
    bool IsAddressLeasedTo(const HardwareAddress& hardwareAddress, const IPv4Address& address) const;

    // The Ethernet address 00:00:00:00:00:00, to which declined addresses are leased.
    static const HardwareAddress& DeclinedAddressHolder();
    // When the client's lease (its first) is of the address and unexpired, ends it and leases
    // the address to the declined-address holder for duration seconds in its place, so that it
    // is not offered meanwhile. Otherwise, and for every other lease, nothing changes.
    void HoldDeclinedAddress(const HardwareAddress& client, const IPv4Address& address, int duration);

    // A reservation for client does not make its address unavailable. The server's own
    // address is never available.
    bool IsAddressAvailable(const IPv4Address& address, const std::optional<HardwareAddress>& client = std::nullopt);
    // Someone other than client uses the address: the server itself, an unexpired lease of
    // another hardware address (a declined address's hold included) or an open offer. A
    // reservation of such an address waits until it is free.
    bool IsAddressHeldByAnother(const IPv4Address& address, const HardwareAddress& client);
    // The lowest available pool address; raises 10 when there is none.
    IPv4Address FindFreeAddress();
    // Precondition: the message is not null. Raises 10 when there is nothing to offer.
    IPv4Address ChooseOfferAddress(DHCPMessage* dhcpDiscoverMessage);

    void SetLeasesFileName(const std::string& fileName);
    // Raises 32 (missing), 39 (cannot open, not a regular file) or 40 (read error, damaged
    // content, larger than MAX_LEASES_FILE_SIZE or than the memory left); the lease list then
    // stays as it was.
    void LoadLeases(const std::string& fileName);
    void LoadLeases();
    // Raises 40 and keeps the list when the content is damaged or too large for the memory left.
    void ParseLeases(const std::vector<unsigned char>& serializedContent);
    // Failures are not reported; the former file then stays whole.
    void SaveLeases(const std::string& fileName);
    void SaveLeases();
    // Saves the list when it changed since the leases file last received or gave it (or the
    // name changed); a failed write leaves the change due for the next call.
    void SaveLeasesIfChanged();
    // The list as it stood at one moment: copied under the lock a part at a time, serialised
    // outside it.
    std::vector<unsigned char> SerializeLeases() const;

private:
    struct ReservationEntry
    {
        AddressReservation reservation;
        std::uint64_t sequence;  // orders the entries as their indexes do
    };

    // The client's first lease; none for the declined-address holder.
    const Lease* FindClientLease(const HardwareAddress& hardwareAddress) const;
    bool IsInPoolRange(const IPv4Address& address) const;
    // The listening address, never handed to a client.
    bool IsServerAddress(const IPv4Address& address) const;
    bool IsReservedForAnother(const IPv4Address& address, const std::optional<HardwareAddress>& client) const;
    void IndexReservation(const ReservationEntry& entry);
    void UnindexReservation(const ReservationEntry& entry);
    void SaveLeases(const std::string& fileName, bool onlyWhenChanged);

    mutable std::recursive_mutex leasesMutex;
    // The addresses no new client may get: those with an unexpired lease, the reserved ones and
    // those offered in open transactions (held there by the transaction manager).
    std::shared_ptr<AddressRuns> takenAddresses;
    LeaseList leases;
    std::vector<ReservationEntry> addressReservations;
    std::map<HardwareAddressKey, std::pair<IPv4Address, std::uint64_t> > reservationsByHardwareAddress;
    std::map<IPv4Address, std::pair<HardwareAddress, std::uint64_t> > reservationsByAddress;
    std::uint64_t nextReservationSequence;
    Settings* settings;
    TransactionManager* transactionManager;
    std::string leasesFileName;
    // The change of the lease list that the leases file holds; none when unknown.
    std::optional<std::uint64_t> savedLeasesChange;
    std::mutex savingMutex;
    // Runs between the copy of the list and the write of a save; set by tests only.
    std::function<void()> afterLeasesCopied;
    friend class AddressManagerTestAccess;
};
