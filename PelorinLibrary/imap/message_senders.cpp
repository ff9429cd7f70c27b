/*
 * Keeps one process-wide cache from message path to sender address, behind one mutex. Sender
 * answers from it when the folder directory's stamp, taken once at construction, matches the
 * stored one. Failing that, it answers when a fresh stat of the file matches. Otherwise it reads
 * the header and stores the result.
 */
#include "PelorinLibrary/imap/message_senders.h"

#include <mutex>
#include <unordered_map>

#include "PelorinLibrary/imap/host_notification.h"
#include "PelorinLibrary/imap/store_files.h"

namespace pelorin {
namespace {

// Enough for large folders; beyond it the addresses are read anew.
constexpr std::size_t kKeptSenders = 50000;

struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    bool operator==(const Stamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

Stamp StampOf(const struct stat& info) {
    return Stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

struct KnownSender {
    Stamp file;
    Stamp directory;  // the folder directory as it was when the file was checked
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

}  // namespace

FolderSenders::FolderSenders(std::string directory) : directory_(std::move(directory)) {
    directoryKnown_ = ::stat(directory_.c_str(), &directoryInfo_) == 0;
}

bool FolderSenders::Sender(const std::string& fileName, std::string* sender) {
    const std::string path = directory_ + "/" + fileName;
    // When the directory could not be stat'ed, the first lookup is skipped, so every answer needs
    // a check of the file.
    const Stamp directory = directoryKnown_ ? StampOf(directoryInfo_) : Stamp{};
    Senders& senders = TheSenders();
    {
        // The lock is dropped before the stat and the header read, so other sessions wait on no
        // disk access; each later lookup therefore searches the map anew.
        std::lock_guard<std::mutex> hold(senders.lock);
        const auto found = senders.byPath.find(path);
        if (directoryKnown_ && found != senders.byPath.end() &&
            found->second.directory == directory) {
            *sender = found->second.sender;
            return true;
        }
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    {
        std::lock_guard<std::mutex> hold(senders.lock);
        const auto found = senders.byPath.find(path);
        if (found != senders.byPath.end() && found->second.file == StampOf(info)) {
            // Refreshing the directory stamp lets the next call skip the stat while the directory
            // stays unchanged.
            found->second.directory = directory;
            *sender = found->second.sender;
            return true;
        }
    }
    std::string header;
    if (!ReadMessageHeader(path, &header)) return false;
    *sender = SenderAddress(header);
    std::lock_guard<std::mutex> hold(senders.lock);
    // At the limit the whole map is emptied rather than single entries evicted; addresses are then
    // read anew.
    if (senders.byPath.size() >= kKeptSenders) senders.byPath.clear();
    senders.byPath[path] = KnownSender{StampOf(info), directory, *sender};
    return true;
}

}  // namespace pelorin
