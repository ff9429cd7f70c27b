#include "PelorinLibrary/imap/message_senders.h"

#include <sys/stat.h>

#include <mutex>
#include <unordered_map>

#include "PelorinLibrary/imap/host_notification.h"
#include "PelorinLibrary/imap/store_files.h"

namespace pelorin {
namespace {

// Enough for the largest folders; beyond it the addresses are read anew.
constexpr std::size_t kKeptSenders = 50000;

struct KnownSender {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    std::string sender;
};

struct Senders {
    std::mutex lock;
    std::unordered_map<std::string, KnownSender> byPath;
};

Senders& TheSenders() {
    // Never destroyed: a session thread left running after a stop may
    // still ask at exit.
    static auto* senders = new Senders;
    return *senders;
}

bool SameFile(const KnownSender& known, const struct stat& info) {
    return known.device == info.st_dev && known.inode == info.st_ino &&
           known.size == info.st_size && known.modified.tv_sec == info.st_mtim.tv_sec &&
           known.modified.tv_nsec == info.st_mtim.tv_nsec;
}

}  // namespace

bool MessageSender(const std::string& path, std::string* sender) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    Senders& senders = TheSenders();
    {
        std::lock_guard<std::mutex> hold(senders.lock);
        const auto found = senders.byPath.find(path);
        if (found != senders.byPath.end() && SameFile(found->second, info)) {
            *sender = found->second.sender;
            return true;
        }
    }
    std::string header;
    if (!ReadMessageHeader(path, &header)) return false;
    *sender = SenderAddress(header);
    std::lock_guard<std::mutex> hold(senders.lock);
    if (senders.byPath.size() >= kKeptSenders) senders.byPath.clear();
    senders.byPath[path] =
        KnownSender{info.st_dev, info.st_ino, info.st_size, info.st_mtim, *sender};
    return true;
}

}  // namespace pelorin
