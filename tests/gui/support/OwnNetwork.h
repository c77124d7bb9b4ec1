#pragma once

#include "NetNamespace.h"

#include <string>

// While it lives, the calling thread is inside a network namespace of the test whose only
// address (beside loopback) is that of a veth end, so a server started meanwhile binds there.
// Needs root (NetNamespacePair::CanCreate).
class OwnNetwork
{
public:
    static constexpr const char* address = "10.77.0.1";

    OwnNetwork() : pair(address, 16), inside(pair.ServerNamespace()) {}

    // Another address of the same interface, such as "10.77.0.2/16", listed after the first.
    void AddAddress(const std::string& addressWithPrefix)
    {
        pair.IpInServer({"addr", "add", addressWithPrefix, "dev", pair.ServerInterface()});
    }

private:
    NetNamespacePair pair;
    ScopedNetNamespace inside;
};
