#pragma once

#include "HardwareAddress.h"

// A strict order of hardware addresses (type, then length, then bytes) for ordered indexes;
// equivalent addresses are exactly the equal ones.
struct HardwareAddressOrder
{
    bool operator()(const HardwareAddress& a, const HardwareAddress& b) const
    {
        if (a.GetType() != b.GetType())
            return a.GetType() < b.GetType();
        if (a.GetLength() != b.GetLength())
            return a.GetLength() < b.GetLength();
        for (int i = 0; i < a.GetLength(); ++i)
            if (a[i] != b[i])
                return a[i] < b[i];
        return false;
    }
};
