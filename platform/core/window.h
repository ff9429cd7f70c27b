// Window handles and synchronous window messages.
//
// A host registers a handler and gets a handle for it; SendMessage calls the
// handler on the caller's thread and returns its result, as a window message
// sent to a window would. The native library's IMAP server reports appended
// mail and flag changes to its host this way.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

using HWND = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr unsigned WM_USER = 0x0400;

using WindowProc = std::function<LRESULT(unsigned message, WPARAM wParam, LPARAM lParam)>;

// Registers a handler; the returned handle is never 0.
HWND RegisterWindow(WindowProc proc);
void DestroyWindow(HWND window);
bool IsWindow(HWND window);

// Calls the window's handler and returns its result; 0 for an unknown handle.
LRESULT SendMessage(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
