/*
 * Keeps a client identifier inline, as a length and a fixed zero-filled buffer, so no heap memory
 * is involved. Indexing and comparison look only at the first length bytes.
 */
#include "ClientIdentifier.h"

#include "Assert.h"

#include <cstring>

ClientIdentifier::ClientIdentifier() : length(0), bytes{} {}

ClientIdentifier::ClientIdentifier(unsigned char length, const unsigned char* bytes) : length(length), bytes{}
{
    // Only the lower bound needs a check: an unsigned char length cannot exceed the 255 bytes of
    // the buffer.
    ZORVIK_ASSERT(length >= 2 && bytes != nullptr);
    std::memcpy(this->bytes, bytes, length);
}

ClientIdentifier::ClientIdentifier(const HardwareAddress& hardwareAddress)
    : length(hardwareAddress.GetLength()), bytes{}
{
    for (unsigned char i = 0; i < length; ++i)
        bytes[i] = hardwareAddress[i];
}

unsigned char ClientIdentifier::GetLength() const
{
    return length;
}

unsigned char ClientIdentifier::operator[](unsigned char index) const
{
    ZORVIK_ASSERT(index < length);
    return bytes[index];
}

bool ClientIdentifier::operator==(const ClientIdentifier& b) const
{
    return length == b.length && std::memcmp(bytes, b.bytes, length) == 0;
}

bool ClientIdentifier::operator!=(const ClientIdentifier& b) const
{
    return !(*this == b);
}
