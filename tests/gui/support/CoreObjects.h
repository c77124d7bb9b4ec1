#pragma once

#include "AddressManager.h"
#include "LogManager.h"
#include "Settings.h"
#include "TransactionManager.h"

// The core objects a dialog is given, linked as the server links them, without the server.
// Make it inside the test's own folders: the address pool reads "leases.dat" there.
struct CoreObjects
{
    CoreObjects() : addressManager(&settings, &transactionManager), logManager(&settings)
    {
        settings.SetAddressManager(&addressManager);
    }

    Settings settings;
    TransactionManager transactionManager;
    AddressManager addressManager;
    LogManager logManager;
};
