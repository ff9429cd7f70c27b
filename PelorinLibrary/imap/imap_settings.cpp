/*
 * Process-wide IMAP settings that any thread may read. The host window and the time-outs are
 * atomics, and the mailbox root is a string behind a mutex, returned by copy so no caller keeps
 * the lock.
 */
#include "PelorinLibrary/imap/imap_settings.h"

#include <atomic>
#include <mutex>

namespace pelorin {
namespace {

std::atomic<platform::HWND> hostWindow{0};
std::atomic<long long> idleMs{30LL * 60 * 1000};
std::atomic<long long> stallMs{60LL * 1000};
std::mutex rootLock;
std::string& rootText() {
    static std::string root;
    return root;
}

}  // namespace

void SetImapHostWindow(platform::HWND window) {
    hostWindow.store(window);
}
platform::HWND ImapHostWindow() {
    return hostWindow.load();
}

void SetMailboxRoot(const std::string& root) {
    std::lock_guard<std::mutex> hold(rootLock);
    rootText() = root.substr(0, kMailboxRootLimit);
}

std::string MailboxRoot() {
    std::lock_guard<std::mutex> hold(rootLock);
    return rootText();
}

void SetImapTimeouts(std::chrono::milliseconds idle, std::chrono::milliseconds stall) {
    // The two values are stored one after the other, so a reader may briefly see the new idle
    // time-out with the old stall time-out.
    idleMs.store(idle.count());
    stallMs.store(stall.count());
}

std::chrono::milliseconds ImapIdleTimeout() {
    return std::chrono::milliseconds(idleMs.load());
}

std::chrono::milliseconds ImapStallTimeout() {
    return std::chrono::milliseconds(stallMs.load());
}

}  // namespace pelorin
