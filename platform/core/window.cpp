/*
 * Maps handles to shared handlers in one table guarded by a mutex. Handles start at 0x1000 and
 * step by 4, so 0 is never issued and a handle is never reissued. SendMessage copies the handler
 * under the lock, so a concurrent DestroyWindow cannot free it while it runs.
 */
#include "platform/core/window.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex gMutex;
std::map<HWND, std::shared_ptr<WindowProc>> gWindows;
HWND gNext = 0x1000;

}  // namespace

HWND RegisterWindow(WindowProc proc) {
    std::lock_guard lock(gMutex);
    HWND handle = gNext;
    gNext += 4;
    gWindows[handle] = std::make_shared<WindowProc>(std::move(proc));
    return handle;
}

void DestroyWindow(HWND window) {
    std::lock_guard lock(gMutex);
    gWindows.erase(window);
}

bool IsWindow(HWND window) {
    std::lock_guard lock(gMutex);
    return gWindows.count(window) != 0;
}

LRESULT SendMessage(HWND window, unsigned message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<WindowProc> proc;
    {
        std::lock_guard lock(gMutex);
        auto it = gWindows.find(window);
        if (it == gWindows.end()) return 0;
        // The copy keeps the handler alive after the lock is released.
        proc = it->second;
    }
    // Called without the table lock: the handler may send messages itself.
    return (*proc)(message, wParam, lParam);
}

}  // namespace platform
