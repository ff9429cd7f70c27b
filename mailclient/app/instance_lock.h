// One mail client per home: two clients on the same folders would judge and
// move the same mail and overwrite each other's lists. The first holds an
// flock on a lock file in the home for its whole life; the system frees it
// when the process ends in any way, so a killed client leaves no stale lock.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace mailclient::app {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Taken, HeldByAnother, Unavailable };
    // Takes the lock on `file` (created when missing). HeldByAnother: another
    // process holds it (holder() names it when it wrote its id).
    // Unavailable: the file cannot be opened (a read-only home).
    Result acquire(const std::filesystem::path& file);
    pid_t holder() const { return holder_; }

private:
    int fd_ = -1;
    pid_t holder_ = 0;
};

// "<home>/pelorin-mailclient.lock".
std::filesystem::path instanceLockFile(const std::filesystem::path& home);

}  // namespace mailclient::app
