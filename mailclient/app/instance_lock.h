// One mail client per home and per mail profile: two clients on the same
// folders would judge and move the same mail and overwrite each other's
// lists, and two homes may name one profile. The first holds an flock on a
// lock file in the home, and one in the profile, for its whole life; the
// system frees them when the process ends in any way, so a killed client
// leaves no stale lock. Only clients take these locks: other programs that
// open the profile meanwhile (the profile tool's import) are not refused.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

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
    // `note` is written on the line after the holder's id, for the message
    // of a second client (holderNote()).
    Result acquire(const std::filesystem::path& file, const std::string& note = {});
    pid_t holder() const { return holder_; }
    const std::string& holderNote() const { return holderNote_; }

private:
    int fd_ = -1;
    pid_t holder_ = 0;
    std::string holderNote_;
};

// "<home>/pelorin-mailclient.lock".
std::filesystem::path instanceLockFile(const std::filesystem::path& home);

// The lock file inside the profile's directory as the file system resolves
// it, so that two spellings of one profile (a symbolic link, "..") are one.
// Its name differs from the home's, as a home may be its own profile: one
// client takes both locks and would find the second held by itself.
std::filesystem::path profileLockFile(const std::filesystem::path& profile);

}  // namespace mailclient::app
