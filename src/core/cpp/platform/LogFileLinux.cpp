#include "LogFile.h"

#include <fcntl.h>
#include <unistd.h>

LogFile::LogFile(const std::string& fileName)
    // Non-blocking, so that a FIFO at the log file's name never stops the saving.
    : fd(open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666))
{
}

LogFile::~LogFile()
{
    if (fd >= 0)
        close(fd);
}

bool LogFile::IsOpen() const
{
    return fd >= 0;
}

bool LogFile::Append(const std::string& text)
{
    // -1 for what cannot be cut back, such as a pipe or a terminal.
    const off_t end = lseek(fd, 0, SEEK_END);
    // A regular file takes a write whole unless it fails (full disk, size limit); a short
    // write is such a failure, and its piece is taken away again.
    const ssize_t count = write(fd, text.data(), text.size());
    if (count == static_cast<ssize_t>(text.size()))
        return true;
    if (count > 0 && end >= 0)
        static_cast<void>(ftruncate(fd, end) == 0);
    return false;
}
