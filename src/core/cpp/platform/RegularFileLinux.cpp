#include "RegularFile.h"

#include "AppException.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class Descriptor
{
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() { close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }

private:
    int fd;
};
}

std::string RegularFile::Read(const std::string& fileName)
{
    // Anything but a regular file is refused unopened. The name may change before the open,
    // so the open does not block (a FIFO would wait for a writer) and is tested again.
    struct stat status{};
    if (stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        throw AppException(ErrorCannotOpenFile);
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw AppException(ErrorCannotOpenFile);
    const Descriptor file(fd);
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw AppException(ErrorCannotOpenFile);

    std::string content;
    if (status.st_size > 0)
        content.reserve(static_cast<std::size_t>(status.st_size));
    char block[65536];
    for (;;)
    {
        const ssize_t count = read(fd, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw AppException(ErrorFileReading);
        if (count == 0)
            return content;
        content.append(block, static_cast<std::size_t>(count));
    }
}
