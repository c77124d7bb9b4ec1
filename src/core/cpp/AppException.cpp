/*
 * Carries an error as a bare number and turns it into text only on request, by using the code as
 * an index into a fixed table. Codes outside the table get a general text, so asking for a text
 * does not itself fail on a strange code.
 */
#include "AppException.h"

namespace
{
// Serves both as the filler for codes 7 and 8 and as the answer for codes outside the table.
const char* const unknownError = "Unknown error";

// The position is the code, so a text inserted or removed in the middle shifts the meaning of
// those after it; new ones belong at the end.
const char* const texts[] = {
    "Cannot create listening socket",
    "Cannot initialize WinSock",
    "Cannot bind the socket",
    "Receive error, listeing will be stopped",
    "DHCP Message format error - 'options' field magic cookie not read",
    "DHCP Message Option is not present",
    "DHCP Message Option length not valid",
    unknownError,
    unknownError,
    "IPv4 address value overflow",
    "There are no available addresses in the pool",
    "Error occured while determining local IP addresses",
    "Invalid listening IP addresses",
    "There is no IP address to listen on",
    "Not all bytes from the message were sent",
    "Error occured while sending the message",
    "Server settings are not valid",
    "IP address string not valid",
    "It is not a subnet mask",
    "Message parsing error",
    "Hardware address string not valid",
    "Reservation for this hardware address already exists",
    "Reservation for this IP address already exists",
    "Reservation IP address is not in the same subnet as pool addresses",
    "String does not contain valid integer",
    "CodeString is not valid",
    "DataString is not valid",
    "Raw option data must have at least one element",
    "Raw option data must not be longer than 254",
    "Settings file line parsing error",
    "Settings file parsing fatal error - settings were not loaded at all",
    "Settings file parsing error - some lines were not valid, but some settings were loaded",
    "File not exists",
    "Cannot create logItemsMutex",
    "Waiting for logItemsMutex failed",
    "Releasing logItemsMutex failed",
    "Cannot determine listening network interface name",
    "User does not have administrative privileges",
    "Cannot get Windows known directory",
    "Cannot open file",
    "File reading error",
    "File writing error",
    "The file has unsupported End Of Line style",
};

constexpr unsigned int textCount = sizeof(texts) / sizeof(texts[0]);
// Stops the build when a text is added or lost without this number being changed. It does not
// notice two texts that are swapped.
static_assert(textCount == 43, "one text per code 0 to 42");
}

AppException::AppException(int code) : code(code) {}

AppException::~AppException() {}

int AppException::GetCode() const
{
    return code;
}

std::string AppException::GetText() const
{
    return GetText(code);
}

std::string AppException::GetText(int code)
{
    // The cast lets one comparison cover both ends: -1 becomes 4294967295 and fails the upper
    // bound just as 43 does.
    const auto index = static_cast<unsigned int>(code);
    return index < textCount ? texts[index] : unknownError;
}
