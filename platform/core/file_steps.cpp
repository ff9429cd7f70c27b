/*
 * Two helpers for savers: WriteAll keeps calling write(2) until every byte is out, and
 * FileTimeStamp formats the current local time for use in file names.
 */
#include "platform/core/file_steps.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // An interrupted call is simply retried.
        if (n < 0 && errno == EINTR) continue;
        // Treating a zero result as an error stops an endless loop.
        if (n == 0) errno = EIO;  // nothing written, and no reason given
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FileTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char buf[32];
    // Fifteen characters plus the terminator fit in 32 bytes.
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace platform
