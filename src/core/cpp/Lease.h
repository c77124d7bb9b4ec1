#pragma once

#include "HardwareAddress.h"
#include "IPv4Address.h"
#include "Serializable.h"

#include <cstdint>
#include <vector>

// One address given to one client hardware address for a time. Times are whole seconds since
// 1970 in 32-bit wrap-around arithmetic.
class Lease final : public Serializable
{
public:
    // Starts now.
    Lease(const HardwareAddress& hardwareAddress, const IPv4Address& address, const int& duration);
    // A lease record of the leases file; raises 40 when it is damaged.
    explicit Lease(const std::vector<unsigned char>& serializedData);

    IPv4Address GetIPAddress() const;
    HardwareAddress GetHardwareAddress() const;
    int GetDuration() const;
    // startTime + duration - now; negative once the end has passed.
    int GetRemainingTime() const;
    bool IsExpired() const;
    // Ends the lease now: the remaining time becomes -1.
    void Expire();
    // startTime + duration: the last second in which the lease is valid.
    std::uint32_t GetEndTime() const;

    // Start and duration as 8-byte integers, the hardware address, the address, as one group.
    std::vector<unsigned char> Serialize() const override;
    // Raises 40 for a damaged record; the lease is then unchanged.
    void Deserialize(const std::vector<unsigned char>& serializedData) override;

private:
    std::int32_t startTime;
    std::int32_t duration;
    HardwareAddress hardwareAddress;
    IPv4Address leasedAddress;
};
