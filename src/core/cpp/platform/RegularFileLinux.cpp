#include "RegularFile.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/mman.h>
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

std::string RegularFile::Read(const std::string& fileName, std::uint64_t maxSize)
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
    if (static_cast<std::uint64_t>(status.st_size) > maxSize)
        throw AppException(ErrorFileReading);

    return Decode([&] {
        std::string content;
        content.reserve(static_cast<std::size_t>(status.st_size));
        char block[65536];
        for (;;)
        {
            const ssize_t count = read(fd, block, sizeof block);
            if (count < 0 && errno == EINTR)
                continue;
            // A file that grows while it is read counts at its new size.
            if (count < 0 || content.size() + static_cast<std::size_t>(count) > maxSize)
                throw AppException(ErrorFileReading);
            if (count == 0)
                return content;
            content.append(block, static_cast<std::size_t>(count));
        }
    });
}

void RegularFile::EnsureRoom(std::uint64_t bytes)
{
    if (bytes == 0)
        return;
    // Mapped and unmapped at once, as the allocator maps large blocks, so that the test meets
    // the same limits that the allocations after it meet.
    void* room = bytes > SIZE_MAX ? MAP_FAILED
                                  : mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED)
        throw AppException(ErrorFileReading);
    munmap(room, static_cast<std::size_t>(bytes));
}
