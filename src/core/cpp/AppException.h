#pragma once

#include <string>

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
