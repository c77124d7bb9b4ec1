#pragma once

#include "HardwareAddress.h"

// How the server recognises a client: the data of its option 61 (type byte included), or the
// bytes of its hardware address when it sends no option 61.
class ClientIdentifier
{
public:
    static constexpr unsigned int MAX_LENGTH = 255;

    ClientIdentifier();
    // Precondition: length >= 2.
    ClientIdentifier(unsigned char length, const unsigned char* bytes);
    explicit ClientIdentifier(const HardwareAddress& hardwareAddress);

    unsigned char GetLength() const;
    unsigned char operator[](unsigned char index) const;

    // Same length and same bytes; two empty identifiers are equal.
    bool operator==(const ClientIdentifier& b) const;
    bool operator!=(const ClientIdentifier& b) const;

private:
    unsigned char length;
    unsigned char bytes[MAX_LENGTH];
};
