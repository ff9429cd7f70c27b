#include "PelorinLibrary/imap/message_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "PelorinLibrary/imap/store_files.h"

namespace pelorin {

MessageFile::~MessageFile() {
    if (fd_ >= 0) ::close(fd_);
}

int MessageFile::Handle() {
    if (!openTried_) {
        openTried_ = true;
        // No store mutex: message files appear and go by rename, link and
        // unlink, so an open finds a whole file or none.
        fd_ = ::openat(folder_, name_.c_str(), O_RDONLY | O_CLOEXEC);
    }
    return fd_;
}

// The open file's own status when it is open, else the path's: a file that
// exists but cannot be read still has a size and a time.
bool MessageFile::Stat() {
    if (!statTried_) {
        statTried_ = true;
        statOk_ = fd_ >= 0 ? ::fstat(fd_, &info_) == 0
                           : ::fstatat(folder_, name_.c_str(), &info_, 0) == 0;
    }
    return statOk_;
}

long MessageFile::Size() {
    if (!Stat()) return -1;
    return static_cast<long>(static_cast<uint32_t>(info_.st_size));
}

bool MessageFile::Time(std::time_t* time) {
    if (!Stat()) return false;
    *time = info_.st_mtime;
    return true;
}

bool MessageFile::ReadHeader(std::string* header) {
    if (Handle() < 0) return false;
    ReadHeaderFrom(fd_, header);
    return true;
}

}  // namespace pelorin
