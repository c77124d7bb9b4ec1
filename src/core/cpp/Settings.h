#pragma once

#include "IPv4Address.h"
#include "LogItem.h"
#include "RawOption.h"

#include <cstdint>
#include <string>
#include <vector>

class AddressManager;

// The server's configuration, its defaults, its validity test and the settings file.
class Settings
{
public:
    // The largest file that Save can write. Reservations are unique by address and lie in the
    // pool's subnet, at most 2^31 addresses (mask 128.0.0.0): 2^31 lines of at most 84 bytes
    // (the key, a 16-byte hardware address in 47 characters, an address in 15, blanks, CR LF).
    // The options window lists the options in a table with an int row count: fewer than 2^31
    // lines of at most 1038 bytes (the key, a code of 3 digits, 254 data bytes of 3 digits
    // with blanks, CR LF). All other lines, with a log file path of at most 32767 characters
    // of 3 bytes, take less than 1 MiB. In all 2,409,477,701,632 bytes (2.2 TiB).
    static constexpr std::uint64_t MAX_FILE_SIZE = (1ull << 31) * (84 + 1038) + (1ull << 20);

    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    void SetAddressManager(AddressManager* newAddressManager);

    IPv4Address GetPoolStartAddress() const;
    void SetPoolStartAddress(const IPv4Address& newAddress);
    IPv4Address GetPoolEndAddress() const;
    void SetPoolEndAddress(const IPv4Address& newAddress);
    unsigned char GetSubnetMaskPrefixLength() const;
    void SetSubnetMaskPrefixLength(unsigned char newPrefixLength);
    IPv4Address GetDNSAddress1() const;
    void SetDNSAddress1(const IPv4Address& newAddress);
    IPv4Address GetDNSAddress2() const;
    void SetDNSAddress2(const IPv4Address& newAddress);
    int GetLeaseDuration() const;
    void SetLeaseDuration(const int& newDuration);
    IPv4Address GetDefaultGateway() const;
    void SetDefaultGateway(const IPv4Address& newAddress);
    IPv4Address GetPreferredListeningAddress() const;
    // Names the leases file after the address and loads it when it exists.
    // Precondition: the address is not 0.0.0.0 and the address pool is linked.
    void SetPreferredListeningAddress(const IPv4Address& newAddress);
    std::vector<RawOption>& GetAdditionalOptions();
    bool GetLicenseAgreementAccepted() const;
    void SetLicenseAgreementAccepted(bool accepted);
    bool GetMinimizeToSystemTray() const;
    void SetMinimizeToSystemTray(bool minimize);
    // False for a value that is no event type; such a value has no switch to set.
    bool GetLogEventEnabled(int eventType) const;
    void SetLogEventEnabled(int eventType, bool enabled);
    bool GetLoggingEnabled() const;
    void SetLoggingEnabled(bool enabled);
    bool GetLogIgnoredDHCPMessages() const;
    void SetLogIgnoredDHCPMessages(bool enabled);
    std::string GetLogFilePath() const;
    void SetLogFilePath(const std::string& newPath);

    IPv4Address GetSubnetMask() const;
    IPv4Address GetBroadcastAddress() const;

    void SetDefaults();
    bool IsValid() const;
    static std::string GetLogEventKey(int eventType);

    // Raises 41 when the file cannot be written; the former file then stays whole.
    void Save(const std::string& fileName) const;
    void Save() const;
    // Raises 32, 39, 40, 41, 42 (nothing changed), 30 (not loaded, or defaults restored) or
    // 31 (some lines not usable, the rest applied).
    void Load(const std::string& fileName);
    void Load();
    // Exactly one word, "True" or "False" in any case; else 29 and the value unchanged.
    static void ParseBoolValue(std::vector<std::string>& values, bool& value);

private:
    struct StagedValues;

    void ParseLine(const std::string& line, StagedValues& staged);
    static std::string ParseLogFilePath(const std::string& line, const std::vector<std::string>& values);
    std::string ToFileContent() const;

    AddressManager* addressManager;
    IPv4Address poolStartAddress;
    IPv4Address poolEndAddress;
    unsigned char subnetMaskPrefixLength;
    IPv4Address dnsAddress1;
    IPv4Address dnsAddress2;
    int leaseDuration;
    IPv4Address defaultGateway;
    IPv4Address preferredListeningAddress;
    std::vector<RawOption> additionalOptions;
    bool licenseAgreementAccepted;
    bool minimizeToSystemTray;
    bool logEventEnabled[LogItem::EVENT_TYPE_COUNT];
    std::string logFilePath;
    bool loggingEnabled;
    bool logIgnoredDHCPMessages;
    std::string settingsFileName;
};
