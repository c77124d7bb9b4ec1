#pragma once

// The bytes of one datagram, as received or as to be sent.
class RawMessage
{
public:
    // Copies the bytes; precondition: length >= 0.
    RawMessage(const unsigned char* data, int length);
    ~RawMessage();
    RawMessage(const RawMessage&) = delete;
    RawMessage& operator=(const RawMessage&) = delete;

    const unsigned char* GetData() const;
    int GetLength() const;

private:
    unsigned char* data;
    int length;
};
