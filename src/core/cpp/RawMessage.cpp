/*
 * Owns a private copy of one datagram's bytes from construction until the destructor frees it.
 */
#include "RawMessage.h"

#include "Assert.h"

#include <cstring>

RawMessage::RawMessage(const unsigned char* data, int length) : data(nullptr), length(length)
{
    ZORVIK_ASSERT(length >= 0);
    ZORVIK_ASSERT(length == 0 || data != nullptr);
    // At least one byte, so GetData is not null even for length 0.
    this->data = new unsigned char[length > 0 ? length : 1];
    if (length > 0)
        std::memcpy(this->data, data, static_cast<std::size_t>(length));
}

RawMessage::~RawMessage()
{
    delete[] data;
}

const unsigned char* RawMessage::GetData() const
{
    return data;
}

int RawMessage::GetLength() const
{
    return length;
}
