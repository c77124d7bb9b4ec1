#pragma once

#include <string>

// The error codes shared by the core and the windows; each has its fixed English text.
enum AppErrorCode
{
    ErrorCannotCreateSocket = 0,
    ErrorCannotInitializeWinSock = 1,
    ErrorCannotBind = 2,
    ErrorReceive = 3,
    ErrorMagicCookie = 4,
    ErrorOptionNotPresent = 5,
    ErrorOptionLength = 6,
    ErrorAddressOverflow = 9,
    ErrorNoFreeAddress = 10,
    ErrorLocalAddresses = 11,
    ErrorInvalidListeningAddress = 12,
    ErrorNoListeningAddress = 13,
    ErrorPartlySent = 14,
    ErrorSend = 15,
    ErrorSettingsNotValid = 16,
    ErrorAddressText = 17,
    ErrorNotSubnetMask = 18,
    ErrorMessageParsing = 19,
    ErrorHardwareAddressText = 20,
    ErrorHardwareAddressReserved = 21,
    ErrorIPAddressReserved = 22,
    ErrorOtherSubnet = 23,
    ErrorNotInteger = 24,
    ErrorCodeString = 25,
    ErrorDataString = 26,
    ErrorEmptyData = 27,
    ErrorDataTooLong = 28,
    ErrorLineParsing = 29,
    ErrorSettingsNotLoaded = 30,
    ErrorSomeLinesBad = 31,
    ErrorFileNotExists = 32,
    ErrorCreateMutex = 33,
    ErrorWaitForMutex = 34,
    ErrorReleaseMutex = 35,
    ErrorInterfaceName = 36,
    ErrorNoPrivileges = 37,
    ErrorKnownFolder = 38,
    ErrorCannotOpenFile = 39,
    ErrorFileReading = 40,
    ErrorFileWriting = 41,
    ErrorEOLStyle = 42
};

// The one error type of the system: an integer code with a fixed English text.
class AppException
{
public:
    explicit AppException(int code);
    ~AppException();

    int GetCode() const;
    std::string GetText() const;
    static std::string GetText(int code);

private:
    int code;
};
