#pragma once

#include "Serializable.h"

#include <string>

// ARP hardware types: the values 1 to 21; only the first and the last have names.
enum HardwareType
{
    Ethernet10Mb = 1,
    ATM_3 = 21
};

// A client's hardware address: a hardware type and up to MAX_LENGTH bytes.
class HardwareAddress final : public Serializable
{
public:
    static constexpr unsigned char MAX_LENGTH = 16;

    HardwareAddress();
    HardwareAddress(const unsigned char* bytes, unsigned char length, int type);
    // Twelve hex digits, ':' and blanks anywhere ignored; type Ethernet10Mb. Raises 20.
    explicit HardwareAddress(std::string text);

    // Preconditions: length <= MAX_LENGTH, type 1 to 21.
    void Set(const unsigned char* bytes, unsigned char length, int type);

    unsigned char GetLength() const;
    int GetType() const;
    unsigned char operator[](int index) const;

    bool operator==(const HardwareAddress& other) const;
    bool operator!=(const HardwareAddress& other) const;

    // "%02x" per byte joined by ':'; a new array the caller releases with delete[].
    char* ToCharArray() const;
    std::string ToString() const;

    // The type as 4 bytes little-endian, then the address bytes.
    std::vector<unsigned char> Serialize() const override;
    // Raises 40 for fewer than 4 or more than 20 bytes, or a type outside 1 to 21.
    void Deserialize(const std::vector<unsigned char>& serializedData) override;

    static bool IsValidType(long type);

private:
    unsigned char bytes[MAX_LENGTH];
    unsigned char length;
    int type;
};
