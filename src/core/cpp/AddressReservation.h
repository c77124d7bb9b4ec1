#pragma once

#include "HardwareAddress.h"
#include "IPv4Address.h"

// A client's hardware address bound to the one IP address the pool always gives it.
class AddressReservation
{
public:
    AddressReservation(const HardwareAddress& hardwareAddress, const IPv4Address& ipAddress);

    HardwareAddress GetHardwareAddress() const;
    IPv4Address GetIPAddress() const;

private:
    HardwareAddress hardwareAddress;
    IPv4Address ipAddress;
};
