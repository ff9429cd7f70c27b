#include "PelorinLibrary/imap/imap_settings.h"

#include <atomic>
#include <mutex>

namespace pelorin {
namespace {

std::atomic<platform::HWND> hostWindow{0};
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

}  // namespace pelorin
