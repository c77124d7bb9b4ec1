#pragma once

#include "IPv4Address.h"

#include <string>
#include <vector>

class AddressManager;
class LeasesSaver;
class Listener;
class LogManager;
class MessageProcessor;
class Settings;
class TransactionManager;

// The facade of the server core: builds and links its parts, enters the data folder, starts
// and stops the server and hands the user interface what it shows and edits. Called from one
// thread only.
class DHCPServer
{
public:
    // Raises 11, 13, 33 or 38; the caller ends the program then.
    DHCPServer();
    ~DHCPServer();
    DHCPServer(const DHCPServer&) = delete;
    DHCPServer& operator=(const DHCPServer&) = delete;

    bool IsRunning() const;
    // Raises 16, 2, 12, 13, 34 or 35; a failed start leaves the server stopped.
    void Start();
    // Raises 34 or 35 after the server has stopped and its leases are saved.
    void Stop();

    std::vector<IPv4Address>* GetAvailableListeningAddresses();
    bool IsPreferredListeningAddressAvailable() const;
    Settings* GetSettings();
    AddressManager* GetAddressManager();
    LogManager* GetLogManager();

    static std::string GetVersion();

private:
    void EnterDataDirectory();

    bool running;
    Listener* listener;
    AddressManager* addressManager;
    MessageProcessor* messageProcessor;
    Settings* settings;
    TransactionManager* transactionManager;
    LogManager* logManager;
    // Writes the lease list's changes while the server runs.
    LeasesSaver* leasesSaver;
};
