#pragma once

#include <vector>

// A value that turns into bytes and back. Groups join byte sequences into records of a
// 4-byte little-endian length followed by the bytes.
class Serializable
{
public:
    virtual std::vector<unsigned char> Serialize() const = 0;
    virtual void Deserialize(const std::vector<unsigned char>& serializedData) = 0;

    static std::vector<unsigned char> SerializeGroup(const std::vector<std::vector<unsigned char> >& items);
    // Items of length 0 are dropped; damaged bytes raise 40.
    static std::vector<std::vector<unsigned char> > DeserializeGroup(const std::vector<unsigned char>& bytes);

protected:
    Serializable() = default;
    Serializable(const Serializable&) = default;
    Serializable& operator=(const Serializable&) = default;
    ~Serializable() = default;
};
