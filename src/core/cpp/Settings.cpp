#include "Settings.h"

#include "AddressManager.h"
#include "AddressReservation.h"
#include "AppException.h"
#include "Assert.h"
#include "RegularFile.h"
#include "Tools.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace
{

constexpr std::size_t maxLineLength = 10239;
// About twice what the address pool takes for one reservation.
constexpr std::uint64_t reservationRoom = 512;

const char* const poolStartAddressKey = "PoolStartAddress";
const char* const poolEndAddressKey = "PoolEndAddress";
const char* const subnetMaskKey = "SubnetMask";
const char* const defaultGatewayKey = "DefaultGateway";
const char* const dnsAddress1Key = "DNSAddress1";
const char* const dnsAddress2Key = "DNSAddress2";
const char* const leaseDurationKey = "LeaseDuration";
const char* const preferredListeningAddressKey = "PreferredListeningAddress";
const char* const additionalOptionKey = "AdditionalOption";
const char* const addressReservationKey = "AddressReservation";
const char* const licenseAgreementAcceptedKey = "LicenseAgreementAccepted";
const char* const minimizeToSystemTrayKey = "MinimizeToSystemTray";
const char* const logFilePathKey = "LogFilePath";
const char* const loggingEnabledKey = "LoggingEnabled";
const char* const logIgnoredDHCPMessagesKey = "LogIgnoredDHCPMessages";

const char* const trueWord = "True";
const char* const falseWord = "False";

// The position is the event type number, and the names are part of the keys in saved files. A new
// event type needs its name here, or its entry is a null pointer.
const char* const eventTypeNames[LogItem::EVENT_TYPE_COUNT] = {
    "ServerStart",   "ServerStop",  "DHCPDiscoverReceived", "DHCPRequestReceived", "DHCPOfferSent",
    "DHCPAckSent",   "DHCPNakSent", "DHCPInformReceived",   "DHCPReleaseReceived",
};

const char* BoolWord(bool value)
{
    return value ? trueWord : falseWord;
}

// For keys that take exactly one word; a line such as DNSAddress1 with two addresses raises and
// counts as bad.
const std::string& OneValue(const std::vector<std::string>& values)
{
    if (values.size() != 1)
        throw AppException(ErrorLineParsing);
    return values[0];
}

std::string Join(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last)
{
    std::string joined;
    for (auto it = first; it != last; ++it)
        joined += (it == first ? "" : " ") + *it;
    return joined;
}

// Lines of the file, without their CR LF or LF.
std::vector<std::string> SplitLines(const std::string& content)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For a, CR, LF, b the first pass cuts at 1 and goes on at 3, the second takes b up to the
    // end. A final line end adds no empty line.
    while (start < content.size())
    {
        std::size_t end = content.find('\n', start);
        const std::size_t next = end == std::string::npos ? content.size() : end + 1;
        // Without the test of end against start below, an empty line would look at a character
        // that is not its own, or before the start of the text.
        if (end == std::string::npos)
            end = content.size();
        else if (end > start && content[end - 1] == '\r')
            --end;
        lines.push_back(content.substr(start, end - start));
        start = next;
    }
    return lines;
}
}

// The values a load collects before it applies them, the switches and the log file path
// starting as the settings hold them.
struct Settings::StagedValues
{
    explicit StagedValues(const Settings& settings)
        : leaseDuration(settings.leaseDuration),
          licenseAgreementAccepted(settings.licenseAgreementAccepted),
          minimizeToSystemTray(settings.minimizeToSystemTray),
          loggingEnabled(settings.loggingEnabled),
          logIgnoredDHCPMessages(settings.logIgnoredDHCPMessages),
          logFilePath(settings.logFilePath)
    {
        std::copy(std::begin(settings.logEventEnabled), std::end(settings.logEventEnabled), logEventEnabled);
    }

    IPv4Address* AddressField(const std::string& key)
    {
        const std::pair<const char*, IPv4Address*> fields[] = {
            {poolStartAddressKey, &poolStartAddress}, {poolEndAddressKey, &poolEndAddress},
            {defaultGatewayKey, &defaultGateway},     {dnsAddress1Key, &dnsAddress1},
            {dnsAddress2Key, &dnsAddress2},           {preferredListeningAddressKey, &preferredListeningAddress},
        };
        for (const auto& field : fields)
            if (key == field.first)
                return field.second;
        return nullptr;
    }

    bool* BoolField(const std::string& key)
    {
        if (key == licenseAgreementAcceptedKey)
            return &licenseAgreementAccepted;
        if (key == minimizeToSystemTrayKey)
            return &minimizeToSystemTray;
        if (key == loggingEnabledKey)
            return &loggingEnabled;
        if (key == logIgnoredDHCPMessagesKey)
            return &logIgnoredDHCPMessages;
        for (int eventType = 0; eventType < LogItem::EVENT_TYPE_COUNT; ++eventType)
            if (key == GetLogEventKey(eventType))
                return &logEventEnabled[eventType];
        return nullptr;
    }

    IPv4Address poolStartAddress;
    IPv4Address poolEndAddress;
    std::optional<unsigned char> subnetMaskPrefixLength;
    IPv4Address defaultGateway;
    IPv4Address dnsAddress1;
    IPv4Address dnsAddress2;
    int leaseDuration;
    IPv4Address preferredListeningAddress;
    std::vector<RawOption> additionalOptions;
    std::vector<AddressReservation> addressReservations;
    bool licenseAgreementAccepted;
    bool minimizeToSystemTray;
    bool logEventEnabled[LogItem::EVENT_TYPE_COUNT];
    bool loggingEnabled;
    bool logIgnoredDHCPMessages;
    std::string logFilePath;
    bool badLine = false;
};

Settings::Settings()
    : addressManager(nullptr),
      subnetMaskPrefixLength(0),
      leaseDuration(0),
      licenseAgreementAccepted(false),
      minimizeToSystemTray(false),
      logEventEnabled{},
      loggingEnabled(false),
      logIgnoredDHCPMessages(false),
      settingsFileName("settings.cfg")
{
    SetDefaults();
}

Settings::~Settings() = default;

void Settings::SetAddressManager(AddressManager* newAddressManager)
{
    addressManager = newAddressManager;
}

IPv4Address Settings::GetPoolStartAddress() const
{
    return poolStartAddress;
}

void Settings::SetPoolStartAddress(const IPv4Address& newAddress)
{
    poolStartAddress = newAddress;
}

IPv4Address Settings::GetPoolEndAddress() const
{
    return poolEndAddress;
}

void Settings::SetPoolEndAddress(const IPv4Address& newAddress)
{
    poolEndAddress = newAddress;
}

unsigned char Settings::GetSubnetMaskPrefixLength() const
{
    return subnetMaskPrefixLength;
}

void Settings::SetSubnetMaskPrefixLength(unsigned char newPrefixLength)
{
    subnetMaskPrefixLength = newPrefixLength;
}

IPv4Address Settings::GetDNSAddress1() const
{
    return dnsAddress1;
}

void Settings::SetDNSAddress1(const IPv4Address& newAddress)
{
    dnsAddress1 = newAddress;
}

IPv4Address Settings::GetDNSAddress2() const
{
    return dnsAddress2;
}

void Settings::SetDNSAddress2(const IPv4Address& newAddress)
{
    dnsAddress2 = newAddress;
}

int Settings::GetLeaseDuration() const
{
    return leaseDuration;
}

void Settings::SetLeaseDuration(const int& newDuration)
{
    leaseDuration = newDuration;
}

IPv4Address Settings::GetDefaultGateway() const
{
    return defaultGateway;
}

void Settings::SetDefaultGateway(const IPv4Address& newAddress)
{
    defaultGateway = newAddress;
}

IPv4Address Settings::GetPreferredListeningAddress() const
{
    return preferredListeningAddress;
}

// Also switches the lease file: each listening address has its own in the temporary directory,
// named after the address, and its leases are loaded at once. Load assigns the member directly and
// so does not touch the leases.
void Settings::SetPreferredListeningAddress(const IPv4Address& newAddress)
{
    ZORVIK_ASSERT(!newAddress.IsZero());
    ZORVIK_ASSERT(addressManager != nullptr);
    preferredListeningAddress = newAddress;
    addressManager->SetLeasesFileName(Tools::GetTempDirectory() + "zorvik_leases_" + newAddress.ToString() + ".dat");
    try
    {
        addressManager->LoadLeases();
    }
    catch (const AppException& e)
    {
        // No file yet means no stored leases for this address. Other errors go on to the caller
        // with the new address already set.
        if (e.GetCode() != ErrorFileNotExists)
            throw AppException(e.GetCode());
    }
}

std::vector<RawOption>& Settings::GetAdditionalOptions()
{
    return additionalOptions;
}

bool Settings::GetLicenseAgreementAccepted() const
{
    return licenseAgreementAccepted;
}

void Settings::SetLicenseAgreementAccepted(bool accepted)
{
    licenseAgreementAccepted = accepted;
}

bool Settings::GetMinimizeToSystemTray() const
{
    return minimizeToSystemTray;
}

void Settings::SetMinimizeToSystemTray(bool minimize)
{
    minimizeToSystemTray = minimize;
}

bool Settings::GetLogEventEnabled(int eventType) const
{
    return LogItem::IsValidEventType(eventType) && logEventEnabled[eventType];
}

void Settings::SetLogEventEnabled(int eventType, bool enabled)
{
    if (LogItem::IsValidEventType(eventType))
        logEventEnabled[eventType] = enabled;
}

bool Settings::GetLoggingEnabled() const
{
    return loggingEnabled;
}

void Settings::SetLoggingEnabled(bool enabled)
{
    loggingEnabled = enabled;
}

bool Settings::GetLogIgnoredDHCPMessages() const
{
    return logIgnoredDHCPMessages;
}

void Settings::SetLogIgnoredDHCPMessages(bool enabled)
{
    logIgnoredDHCPMessages = enabled;
}

std::string Settings::GetLogFilePath() const
{
    return logFilePath;
}

void Settings::SetLogFilePath(const std::string& newPath)
{
    logFilePath = newPath;
}

IPv4Address Settings::GetSubnetMask() const
{
    return IPv4Address::FromMaskLength(subnetMaskPrefixLength);
}

IPv4Address Settings::GetBroadcastAddress() const
{
    return poolStartAddress.GetBroadcastAddress(subnetMaskPrefixLength);
}

// Called by the constructor and by a Load whose result is invalid. The preferred listening address
// is not reset.
void Settings::SetDefaults()
{
    poolStartAddress = IPv4Address(192, 168, 1, 240);
    poolEndAddress = IPv4Address(192, 168, 1, 254);
    subnetMaskPrefixLength = 24;
    defaultGateway = IPv4Address(192, 168, 1, 1);
    dnsAddress1 = IPv4Address(192, 168, 1, 1);
    dnsAddress2 = IPv4Address();
    leaseDuration = 3600;
    additionalOptions.clear();
    // Null while the constructor runs. The loop counts down so each index removed is the last one,
    // with nothing behind it to shift: three reservations go as 2, 1, 0.
    if (addressManager)
        for (unsigned int count = addressManager->GetAddressReservationsCount(); count > 0; --count)
            addressManager->RemoveAddressReservation(count - 1);
    licenseAgreementAccepted = false;
    minimizeToSystemTray = false;
    for (bool& enabled : logEventEnabled)
        enabled = true;
    loggingEnabled = false;
    logIgnoredDHCPMessages = false;
    logFilePath = "log.txt";
}

bool Settings::IsValid() const
{
    ZORVIK_ASSERT(addressManager != nullptr);
    const IPv4Address poolBroadcast = GetBroadcastAddress();
    const IPv4Address endBroadcast = poolEndAddress.GetBroadcastAddress(subnetMaskPrefixLength);
    if (poolBroadcast != endBroadcast || poolEndAddress == endBroadcast || poolEndAddress == poolBroadcast ||
        poolEndAddress < poolStartAddress)
        return false;
    for (unsigned int i = 0; i < addressManager->GetAddressReservationsCount(); ++i)
        if (addressManager->GetAddressReservation(i).GetIPAddress().GetBroadcastAddress(subnetMaskPrefixLength) !=
            poolBroadcast)
            return false;
    return true;
}

std::string Settings::GetLogEventKey(int eventType)
{
    return std::string("LogEvent_") + (LogItem::IsValidEventType(eventType) ? eventTypeNames[eventType] : "Other");
}

void Settings::Save(const std::string& fileName) const
{
    // The whole text is built before the file is touched, so an error while building it leaves the
    // old file in place.
    Tools::ReplaceWritableFileContent(fileName, ToFileContent());
}

void Settings::Save() const
{
    Save(settingsFileName);
}

// Pool addresses and mask are written without a test because Load demands them; a zero optional
// address is left out, and a load reads its absence as zero.
std::string Settings::ToFileContent() const
{
    ZORVIK_ASSERT(addressManager != nullptr);
    std::string content;
    const auto line = [&content](const std::string& key, const std::string& value) {
        content += key + " " + value + "\r\n";
    };
    const auto addressLine = [&line](const char* key, const IPv4Address& address) {
        if (!address.IsZero())
            line(key, address.ToString());
    };

    if (licenseAgreementAccepted)
        line(licenseAgreementAcceptedKey, trueWord);
    line(poolStartAddressKey, poolStartAddress.ToString());
    line(poolEndAddressKey, poolEndAddress.ToString());
    line(subnetMaskKey, GetSubnetMask().ToString());
    addressLine(defaultGatewayKey, defaultGateway);
    addressLine(dnsAddress1Key, dnsAddress1);
    addressLine(dnsAddress2Key, dnsAddress2);
    line(leaseDurationKey, Tools::IntToString(leaseDuration));
    addressLine(preferredListeningAddressKey, preferredListeningAddress);
    for (const RawOption& option : additionalOptions)
        line(additionalOptionKey, option.GetCodeString() + " " + option.GetDataString());
    for (unsigned int i = 0; i < addressManager->GetAddressReservationsCount(); ++i)
    {
        const AddressReservation reservation = addressManager->GetAddressReservation(i);
        line(addressReservationKey,
             reservation.GetHardwareAddress().ToString() + " " + reservation.GetIPAddress().ToString());
    }
    line(minimizeToSystemTrayKey, BoolWord(minimizeToSystemTray));
    line(loggingEnabledKey, BoolWord(loggingEnabled));
    line(logIgnoredDHCPMessagesKey, BoolWord(logIgnoredDHCPMessages));
    // The quotes keep a path with spaces readable for ParseLogFilePath.
    line(logFilePathKey, "\"" + Tools::NormalizePath(logFilePath) + "\"");
    for (int eventType = 0; eventType < LogItem::EVENT_TYPE_COUNT; ++eventType)
        line(GetLogEventKey(eventType), BoolWord(logEventEnabled[eventType]));
    return content;
}

void Settings::Load(const std::string& fileName)
{
    ZORVIK_ASSERT(addressManager != nullptr);
    if (!Tools::FileExists(fileName))
        throw AppException(ErrorFileNotExists);
    Tools::ConvertFileToWindowsEOL(fileName, MAX_FILE_SIZE);

    // Nothing changes before the whole file is parsed and there is room for what it adds.
    StagedValues staged = RegularFile::Decode([&] {
        StagedValues parsed(*this);
        for (const std::string& line : SplitLines(RegularFile::Read(fileName, MAX_FILE_SIZE)))
        {
            try
            {
                ParseLine(line, parsed);
            }
            catch (const AppException&)
            {
                parsed.badLine = true;
            }
        }
        additionalOptions.reserve(additionalOptions.size() + parsed.additionalOptions.size());
        RegularFile::EnsureRoom(parsed.addressReservations.size() * reservationRoom);
        return parsed;
    });

    licenseAgreementAccepted = staged.licenseAgreementAccepted;
    minimizeToSystemTray = staged.minimizeToSystemTray;
    std::copy(std::begin(staged.logEventEnabled), std::end(staged.logEventEnabled), logEventEnabled);
    loggingEnabled = staged.loggingEnabled;
    logIgnoredDHCPMessages = staged.logIgnoredDHCPMessages;
    logFilePath.swap(staged.logFilePath);
    if (staged.poolStartAddress.IsZero() || staged.poolEndAddress.IsZero() || !staged.subnetMaskPrefixLength)
        throw AppException(ErrorSettingsNotLoaded);

    poolStartAddress = staged.poolStartAddress;
    poolEndAddress = staged.poolEndAddress;
    subnetMaskPrefixLength = *staged.subnetMaskPrefixLength;
    defaultGateway = staged.defaultGateway;
    dnsAddress1 = staged.dnsAddress1;
    dnsAddress2 = staged.dnsAddress2;
    leaseDuration = staged.leaseDuration;
    preferredListeningAddress = staged.preferredListeningAddress;
    additionalOptions.insert(additionalOptions.end(), std::make_move_iterator(staged.additionalOptions.begin()),
                             std::make_move_iterator(staged.additionalOptions.end()));
    RegularFile::Decode([&] {
        for (const AddressReservation& reservation : staged.addressReservations)
        {
            try
            {
                addressManager->AddAddressReservation(reservation);
            }
            catch (const AppException&)
            {
                staged.badLine = true;
            }
        }
    });

    if (!IsValid())
    {
        SetDefaults();
        throw AppException(ErrorSettingsNotLoaded);
    }
    if (staged.badLine)
        throw AppException(ErrorSomeLinesBad);
}

void Settings::Load()
{
    Load(settingsFileName);
}

// Case does not matter, since both sides are lowered: TRUE and true match True. Another word
// raises and leaves value unchanged.
void Settings::ParseBoolValue(std::vector<std::string>& values, bool& value)
{
    if (values.size() != 1)
        throw AppException(ErrorLineParsing);
    std::string& word = values[0];
    Tools::Trim(word);
    Tools::ToLower(word);
    std::string trueText = trueWord;
    std::string falseText = falseWord;
    Tools::ToLower(trueText);
    Tools::ToLower(falseText);
    if (word == trueText)
        value = true;
    else if (word == falseText)
        value = false;
    else
        throw AppException(ErrorLineParsing);
}

// Raises an AppException for a line that cannot be used.
void Settings::ParseLine(const std::string& line, StagedValues& staged)
{
    if (line.size() > maxLineLength)
        throw AppException(ErrorLineParsing);
    std::string text = line;
    Tools::Trim(text);
    if (text.empty())
        return;
    const std::vector<std::string> words = Tools::SplitBySpaces(text);
    if (words.size() < 2)
        throw AppException(ErrorLineParsing);
    const std::string& key = words[0];
    std::vector<std::string> values(words.begin() + 1, words.end());

    if (IPv4Address* address = staged.AddressField(key))
        *address = IPv4Address(OneValue(values));
    else if (bool* field = staged.BoolField(key))
        ParseBoolValue(values, *field);
    else if (key == subnetMaskKey)
        staged.subnetMaskPrefixLength = IPv4Address(OneValue(values)).GetMaskLength();
    else if (key == leaseDurationKey)
        staged.leaseDuration = Tools::StringToInt(OneValue(values));
    else if (key == additionalOptionKey)
    {
        if (values.size() < 2)
            throw AppException(ErrorLineParsing);
        staged.additionalOptions.emplace_back(values[0], Join(values.begin() + 1, values.end()));
    }
    else if (key == addressReservationKey)
    {
        if (values.size() != 2)
            throw AppException(ErrorLineParsing);
        staged.addressReservations.emplace_back(HardwareAddress(values[0]), IPv4Address(values[1]));
    }
    else if (key == logFilePathKey)
        staged.logFilePath = ParseLogFilePath(text, values);
}

std::string Settings::ParseLogFilePath(const std::string& line, const std::vector<std::string>& values)
{
    const std::size_t quotes = Tools::CountCharacter(line, '"');
    if (quotes != 0 && quotes != 2)
        throw AppException(ErrorLineParsing);
    if (values.size() == 1)
    {
        std::string path = values[0];
        if (!path.empty() && path.front() == '"')
            path.erase(0, 1);
        if (!path.empty() && path.back() == '"')
            path.pop_back();
        return Tools::NormalizePath(path);
    }
    if (quotes != 2 || values.front().front() != '"' || values.back().back() != '"')
        throw AppException(ErrorLineParsing);
    const std::size_t first = line.find('"');
    const std::size_t last = line.rfind('"');
    return Tools::NormalizePath(line.substr(first + 1, last - first - 1));
}
