#include "io/design_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zembro {

namespace {

DesignReading Unreadable(std::string message) {
    DesignReading reading;
    reading.Fault = DesignFileFault::Unreadable;
    reading.Message = std::move(message);
    return reading;
}

}  // namespace

DesignReading OpenDesignFile(const std::filesystem::path& file) {
    // Opened without waiting, so that a pipe or a device at the path is
    // looked at and refused rather than read; the open file itself is asked
    // what it is, so that nothing can take its place in between.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Unreadable(std::string("cannot be read (") + std::strerror(errno) + ")");
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Unreadable("not a plain file");
    }
    // One byte beyond the limit tells a file that is too large, whatever its
    // size said when it was opened.
    std::string text;
    char buffer[65536];
    while (text.size() <= MaxDesignFileBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return Unreadable(std::string("cannot be read (") + std::strerror(error) + ")");
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ParseDesignFile(text);
}

WholeFileResult SaveDesignFile(const std::filesystem::path& file, const SavedDesign& design) {
    const std::string text = DesignFileText(design);
    if (text.size() > MaxDesignFileBytes) return {WholeFileFault::WriteFailed, EFBIG};
    return WriteWholeFile(file, text, Durability::Synchronised);
}

}  // namespace zembro
