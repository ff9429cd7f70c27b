#include "mailclient/app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace mailclient::app {

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // closing frees the lock
}

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& file,
                                           const std::string& note) {
    // Close-on-exec: a program the client starts (the updater) must not keep
    // the lock after the client has ended.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Result::Unavailable;
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int err = errno;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            return Result::Unavailable;  // a file system without locks
        }
        char buf[4096] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        const std::string held(buf, n > 0 ? std::size_t(n) : 0);
        holder_ = pid_t(std::strtol(held.c_str(), nullptr, 10));
        holderNote_.clear();
        if (const auto first = held.find('\n'); first != std::string::npos) {
            const auto end = held.find('\n', first + 1);
            if (end != std::string::npos) holderNote_ = held.substr(first + 1, end - first - 1);
        }
        ::close(fd);
        return Result::HeldByAnother;
    }
    // The holder's process id (and note), for the message of a second client.
    const std::string pid = std::to_string(::getpid()) + "\n" + (note.empty() ? "" : note + "\n");
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::Taken;
}

std::filesystem::path instanceLockFile(const std::filesystem::path& home) {
    return home / "pelorin-mailclient.lock";
}

std::filesystem::path profileLockFile(const std::filesystem::path& profile) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(profile, ec);
    return (ec ? profile : real) / "pelorin-mailclient-profile.lock";
}

}  // namespace mailclient::app
