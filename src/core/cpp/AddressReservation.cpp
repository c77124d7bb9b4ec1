/*
 * Copies both addresses in and hands copies out, so a stored reservation changes only by being
 * replaced whole.
 */
#include "AddressReservation.h"

AddressReservation::AddressReservation(const HardwareAddress& hardwareAddress, const IPv4Address& ipAddress)
    : hardwareAddress(hardwareAddress), ipAddress(ipAddress)
{
}

HardwareAddress AddressReservation::GetHardwareAddress() const
{
    return hardwareAddress;
}

IPv4Address AddressReservation::GetIPAddress() const
{
    return ipAddress;
}
