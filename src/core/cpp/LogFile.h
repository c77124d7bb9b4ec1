#pragma once

#include <string>

// The log file, opened for appending. Each line is written whole or not at all: a failed
// write cuts the file back to where the line began, so a later retry of the line never runs
// into a piece of it. Opening never waits: a FIFO without a reader is not opened.
class LogFile
{
public:
    // Creates the file when it is missing; IsOpen() tells whether that worked.
    explicit LogFile(const std::string& fileName);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool IsOpen() const;
    // Appends the text at once, without buffering; false when it could not be written whole.
    bool Append(const std::string& text);

private:
    int fd;
};
