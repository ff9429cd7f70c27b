// PelorinUtil: lifetime, tray icon, help pop-ups and the main picture.
#include "PelorinCommon/pelorin_util.h"

#include <cstring>

#include "PelorinCommon/guide_forms.h"
#include "PelorinCommon/help_forms.h"
#include "PelorinCommon/resource_form.h"
#include "PelorinCommon/shell_notify_icon.h"

using namespace pelorin;

namespace {

// The shell tells icons apart by window and this ID, so the three tray calls must share it to
// reach the icon RegistTrayIcon added.
constexpr uint32_t kTrayIconId = 64;

// The tray record, kept for the whole process: the tip and the callback
// message stay as registered when the icon changes.
NOTIFYICONDATAA& trayRecord() {
    static NOTIFYICONDATAA record = [] {
        NOTIFYICONDATAA r;
        r.cbSize = 88;
        r.uID = kTrayIconId;
        r.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        r.uCallbackMessage = WM_MOUSEMOVE;
        std::strcpy(r.szTip, "Pelorin");
        return r;
    }();
    return record;
}

}  // namespace

PelorinUtil::PelorinUtil() = default;

PelorinUtil::~PelorinUtil() {
    FriendHelpForm::Unload();
    PrivateHelpForm::Unload();
    ResourceForm::Unload();
    UnloadGuideForms();
}

void PelorinUtil::RegistTrayIcon(platform::HWND hWnd, int32_t Icon) {
    NOTIFYICONDATAA& record = trayRecord();
    // The window is set again on each call because the one static record serves every window; the
    // icon handle stays from the last add or modify.
    record.hWnd = hWnd;
    record.hIcon = Icon;
    Shell_NotifyIconA(NIM_ADD, &record);
}

void PelorinUtil::UnRegistTrayIcon(platform::HWND hWnd) {
    NOTIFYICONDATAA& record = trayRecord();
    record.hWnd = hWnd;
    // Only the window and ID matter for the delete; the stale icon handle left in the record is
    // not used.
    Shell_NotifyIconA(NIM_DELETE, &record);
}

void PelorinUtil::UpdateTrayIcon(platform::HWND hWnd, int32_t Icon) {
    NOTIFYICONDATAA& record = trayRecord();
    record.hWnd = hWnd;
    // The flags still name the tip and callback message, so a modify sends them again unchanged
    // with the new icon.
    record.hIcon = Icon;
    Shell_NotifyIconA(NIM_MODIFY, &record);
}

void PelorinUtil::ShowFriendHelp(float X, float Y) {
    FriendHelpForm::ShowAt(X, Y);
}

void PelorinUtil::ShowPrivateHelp(float X, float Y) {
    PrivateHelpForm::ShowAt(X, Y);
}

QPixmap PelorinUtil::GetMainPicture() {
    // The destructor's ResourceForm::Unload releases the form this loads.
    return ResourceForm::Load()->Picture();
}
