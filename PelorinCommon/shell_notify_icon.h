// The tray-icon call of the shell, over Qt's system tray.
//
// An icon is identified by its window and id. Its mouse messages reach the
// window through platform::SendMessage(hWnd, uCallbackMessage, uID, mouse
// message): a click is 513 then 514 (left button down, up), a double click
// 515, the context click 516 then 517 (right button down, up), the middle
// button 519 then 520. Without a system tray (offscreen, a desktop without a
// tray) the icon is still recorded, so modify and delete work, but nothing is
// shown and the call returns FALSE.
#pragma once

#include <cstdint>

#include "platform/core/window.h"

namespace pelorin {

struct NOTIFYICONDATAA {
    uint32_t cbSize = 88;
    platform::HWND hWnd = 0;
    uint32_t uID = 0;
    uint32_t uFlags = 0;
    uint32_t uCallbackMessage = 0;
    int32_t hIcon = 0;  // an icon handle (icon_handle.h)
    char szTip[64] = {};
};

inline constexpr uint32_t NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2;
inline constexpr uint32_t NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4;
inline constexpr unsigned WM_MOUSEMOVE = 0x200, WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202,
                          WM_LBUTTONDBLCLK = 0x203, WM_RBUTTONDOWN = 0x204, WM_RBUTTONUP = 0x205,
                          WM_MBUTTONDOWN = 0x207, WM_MBUTTONUP = 0x208;

// TRUE (1) when the tray shows the change; FALSE (0) otherwise, also for an
// add of an icon that exists or a change of one that does not.
int32_t Shell_NotifyIconA(uint32_t message, const NOTIFYICONDATAA* data);

}  // namespace pelorin

using pelorin::NOTIFYICONDATAA;
