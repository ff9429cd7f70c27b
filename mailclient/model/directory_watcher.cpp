/*
 * Turns inotify events into entryChanged signals: a non-blocking inotify descriptor sits under a
 * QSocketNotifier that calls readEvents when data arrives. Two maps kept in step tie each watched
 * path to its watch descriptor and use count, and each descriptor back to its path.
 */
#include "mailclient/model/directory_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace mailclient::model {

namespace {
// Entries created, deleted or moved in or out, and the watched directory itself being deleted or
// moved.
constexpr uint32_t kEntryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
}

DirectoryWatcher::DirectoryWatcher(QObject* parent) : QObject(parent) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // If inotify cannot start, fd_ stays negative, no notifier is made and addPath returns false
    // for new paths.
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &DirectoryWatcher::readEvents);
}

DirectoryWatcher::~DirectoryWatcher() {
    if (fd_ >= 0) ::close(fd_);
}

bool DirectoryWatcher::addPath(const std::string& dir) {
    if (auto it = byPath_.find(dir); it != byPath_.end()) {
        ++it->second.uses;
        return true;
    }
    if (fd_ < 0) return false;
    int wd = ::inotify_add_watch(fd_, dir.c_str(), kEntryEvents | IN_ONLYDIR);
    if (wd < 0) return false;
    // Two paths of one directory share a descriptor; the later path names it.
    if (auto old = byDescriptor_.find(wd); old != byDescriptor_.end()) byPath_.erase(old->second);
    byPath_[dir] = {wd, 1};
    byDescriptor_[wd] = dir;
    return true;
}

void DirectoryWatcher::removePath(const std::string& dir) {
    auto it = byPath_.find(dir);
    // The watch goes only with its last use; the IN_IGNORED event that follows then finds no
    // descriptor and emits nothing.
    if (it == byPath_.end() || --it->second.uses > 0) return;
    ::inotify_rm_watch(fd_, it->second.descriptor);
    byDescriptor_.erase(it->second.descriptor);
    byPath_.erase(it);
}

void DirectoryWatcher::readEvents() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0) {
            // The descriptor is non-blocking, so reading loops until read fails with EAGAIN; EINTR
            // retries.
            if (length < 0 && errno == EINTR) continue;
            return;  // EAGAIN: all read
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Each record is the fixed header plus len bytes of name, so offset steps over both.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            // An overflow event carries no watch descriptor, so it is handled before the lookup.
            if (event->mask & IN_Q_OVERFLOW) {
                Q_EMIT eventsLost();
                continue;
            }
            auto it = byDescriptor_.find(event->wd);
            if (it == byDescriptor_.end()) continue;
            // Copied because the erase below frees the map node it points into.
            const std::string dir = it->second;
            if (event->mask & IN_IGNORED) {
                // The directory is gone (or unwatched); a later addPath watches anew.
                byPath_.erase(dir);
                byDescriptor_.erase(it);
                Q_EMIT entryChanged(dir, std::string(), true);
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                Q_EMIT entryChanged(dir, std::string(), true);
                continue;
            }
            Q_EMIT entryChanged(dir, event->len ? std::string(event->name) : std::string(),
                                (event->mask & IN_ISDIR) != 0);
        }
    }
}

}  // namespace mailclient::model
