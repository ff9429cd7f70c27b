// Message boxes for Qt-free code (the native library shows one).
//
// MessageBoxA shows a box through the handler the host installed; the Qt
// layer installs one that routes to its message-box service. Without a
// handler the box is written to standard error and answered with its default
// button, so a library never blocks a process that has no user interface.
#pragma once

#include <functional>
#include <string>

#include "platform/core/window.h"

namespace platform {

// Button sets, icons and answers as the Windows API numbers them.
inline constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
                          MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7;

// Text and caption arrive in the system code page; handlers get UTF-8.
using MessageBoxHandler =
    std::function<int(const std::string& textUtf8, const std::string& captionUtf8, unsigned type)>;

// Installs the handler (an empty one restores the default); returns the old one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned type);

}  // namespace platform
