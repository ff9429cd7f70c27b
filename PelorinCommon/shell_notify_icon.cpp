/*
 * Emulates the Windows tray call with Qt tray icons. Each window and id pair maps to one entry,
 * created on NIM_ADD, updated on NIM_MODIFY and removed on NIM_DELETE. Clicks come back as the
 * entry's callback message sent to the window, with the id as wParam and a mouse message as
 * lParam.
 */
#include "PelorinCommon/shell_notify_icon.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <cstring>
#include <map>
#include <utility>

#include "PelorinCommon/icon_handle.h"
#include "platform/core/codepage.h"

namespace pelorin {
namespace {

struct TrayEntry {
    // QPointer turns null if the icon is deleted elsewhere, which the icon checks below rely on.
    QPointer<QSystemTrayIcon> icon;
    // Zero means no callback message was given, and sendMouse then sends nothing.
    uint32_t callbackMessage = 0;
};

using TrayKey = std::pair<platform::HWND, uint32_t>;

// Tray calls come from the user-interface thread only.
std::map<TrayKey, TrayEntry>& trayIcons() {
    static std::map<TrayKey, TrayEntry> icons;
    return icons;
}

QString tipText(const NOTIFYICONDATAA& data) {
    // szTip need not end in a zero byte; strnlen stops at the array's size, so a full tip is read
    // whole.
    const size_t length = strnlen(data.szTip, sizeof data.szTip);
    return QString::fromStdString(platform::codepage::cp949ToUtf8({data.szTip, length}));
}

void sendMouse(const TrayKey& key, std::initializer_list<unsigned> messages) {
    const auto it = trayIcons().find(key);
    // The entry is looked up at click time, so a removed entry sends nothing and a later
    // NIM_MODIFY callback is used.
    if (it == trayIcons().end() || it->second.callbackMessage == 0) return;
    for (const unsigned message : messages)
        platform::SendMessage(key.first, it->second.callbackMessage, key.second,
                              static_cast<platform::LPARAM>(message));
}

void apply(TrayEntry& entry, const NOTIFYICONDATAA& data) {
    // Only the fields named in uFlags change, so a modify carrying just NIF_TIP keeps the icon and
    // callback.
    if (data.uFlags & NIF_MESSAGE) entry.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) entry.icon->setIcon(IconFromHandle(data.hIcon));
    if (data.uFlags & NIF_TIP) entry.icon->setToolTip(tipText(data));
}

int32_t shown(const TrayEntry& entry) {
    // Without a tray an add returns 0, though the entry is still kept.
    return QSystemTrayIcon::isSystemTrayAvailable() && entry.icon->isVisible() ? 1 : 0;
}

}  // namespace

int32_t Shell_NotifyIconA(uint32_t message, const NOTIFYICONDATAA* data) {
    // Without a GUI application no tray icon can exist, so every message fails.
    if (!data || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    const TrayKey key{data->hWnd, data->uID};
    auto& icons = trayIcons();
    auto it = icons.find(key);
    switch (message) {
        case NIM_ADD: {
            // An entry whose icon is already gone may be added again; a live one makes the add
            // fail.
            if (it != icons.end() && it->second.icon) return 0;
            TrayEntry entry;
            entry.icon = new QSystemTrayIcon(QCoreApplication::instance());
            entry.icon->setObjectName(QStringLiteral("PelorinTrayIcon"));
            QObject::connect(entry.icon, &QSystemTrayIcon::activated,
                             [key](QSystemTrayIcon::ActivationReason reason) {
                                 switch (reason) {
                                     case QSystemTrayIcon::Trigger:
                                         sendMouse(key, {WM_LBUTTONDOWN, WM_LBUTTONUP});
                                         break;
                                     case QSystemTrayIcon::DoubleClick:
                                         sendMouse(key, {WM_LBUTTONDBLCLK});
                                         break;
                                     case QSystemTrayIcon::Context:
                                         sendMouse(key, {WM_RBUTTONDOWN, WM_RBUTTONUP});
                                         break;
                                     case QSystemTrayIcon::MiddleClick:
                                         sendMouse(key, {WM_MBUTTONDOWN, WM_MBUTTONUP});
                                         break;
                                     default:
                                         break;
                                 }
                             });
            apply(entry, *data);
            if (QSystemTrayIcon::isSystemTrayAvailable()) entry.icon->show();
            icons[key] = entry;
            return shown(entry);
        }
        case NIM_MODIFY:
            if (it == icons.end() || !it->second.icon) return 0;
            apply(it->second, *data);
            return shown(it->second);
        case NIM_DELETE:
            if (it == icons.end()) return 0;
            if (it->second.icon) {
                it->second.icon->hide();
                // Deleted at once, and the entry is erased even when its icon was already gone.
                delete it->second.icon.data();
            }
            icons.erase(it);
            return QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0;
        default:
            return 0;
    }
}

}  // namespace pelorin
