// The add-in's one gateway to its registry settings and to a few shell
// services: the default mail-client name, the tray icon, the two help
// pop-ups and the main picture of the settings pages.
//
// Settings live under HKCU "Software\Pelorin20\Outlook": texts as REG_SZ in
// the system code page (written with their terminating NUL), Booleans and
// Integers as REG_DWORD (a Boolean is stored as 1 or 0). Booleans reach the
// callers as -1/0. Registry failures are reported only through the results;
// nothing is shown to the user (the callers tell it).
#pragma once

#include <QPixmap>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/core/window.h"

class PelorinEmail;
class QObject;

class PelorinUtil {
public:
    PelorinUtil();
    // Unloads the library's forms, so that the library holds no form after
    // the add-in lets this object go.
    ~PelorinUtil();
    PelorinUtil(const PelorinUtil&) = delete;
    PelorinUtil& operator=(const PelorinUtil&) = delete;

    // Adds, removes or re-icons tray icon 64 of the window. Mouse messages on
    // the icon reach the window as message 512 (see shell_notify_icon.h).
    void RegistTrayIcon(platform::HWND hWnd, int32_t Icon);
    void UnRegistTrayIcon(platform::HWND hWnd);
    void UpdateTrayIcon(platform::HWND hWnd, int32_t Icon);

    // The default value of HKLM "SOFTWARE\Clients\Mail". Without the right to
    // change that key the getter returns "" and the setter changes nothing.
    void SetDefaultMailName(const QString& MailName);
    QString GetDefaultMailName();

    // Shows the help pop-up modally with its top left corner at (X, Y) screen twips.
    void ShowFriendHelp(float X, float Y);
    void ShowPrivateHelp(float X, float Y);

    // Writers: False when the settings key can be neither opened nor
    // created, or the value could not be written (a full disk).
    int16_t SetStringRegKey(const QString& Name, const QString& Data);
    int16_t SetBooleanRegKey(const QString& Name, int16_t Data);
    int16_t SetIntegerRegKey(const QString& Name, int16_t Data);

    // One value for SetRegKeys: a text, a Boolean (-1/0) or an Integer.
    struct RegSetting {
        enum Kind { Text, Boolean, Integer };
        QString Name;
        Kind kind = Text;
        QString text;
        int16_t number = 0;
    };
    // Writes several values as the writers above store them, in one change
    // of the registry (the key is created when missing): all of them reach
    // the disk, or none. Returns 0 (ERROR_SUCCESS) or the registry's error:
    // ERROR_DISK_FULL, ERROR_ACCESS_DENIED or ERROR_WRITE_FAULT.
    int32_t SetRegKeys(const std::vector<RegSetting>& values);

    // False (and Data "") only when the key does not open. A missing value, or
    // one that does not fit 200 bytes with its NUL, reads as "" with True.
    int16_t GetStringRegKey(const QString& Name, QString& Data);
    // Data keeps the caller's value when the key or the value is missing.
    void GetBooleanRegKey(const QString& Name, int16_t& Data);
    // As GetBooleanRegKey; a stored value outside -32768..32767 raises the
    // overflow error (vb::Error 6) and leaves Data unchanged.
    void GetIntegerRegKey(const QString& Name, int16_t& Data);

    // The picture every settings page shows as its background.
    QPixmap GetMainPicture();

    // The setup guide (guide_form*.h). Each call shows one page modally and
    // gives the number of the page to show next, 0 to end (also when the page
    // could not be shown); the sixth page gives 7. Page 1 adds the chosen
    // address-book entries to `g_List` as friends; `Main` is kept while it is
    // open.
    int16_t ShowGuide1(PelorinEmail* g_List, QObject* Main);
    int16_t ShowGuide2();
    int16_t ShowGuide3();
    int16_t ShowGuide4();
    int16_t ShowGuide5();
    int16_t ShowGuide6();
    // The guide's option block (guide_options.h), filled before the walk and
    // read after it. Grade and Term are bytes in the block: a value outside
    // 0..255 raises the overflow error (vb::Error 6) and changes nothing.
    void SetOptionValue(int16_t Ask, int16_t Grade, int16_t Frienduse, int16_t Spammer,
                        int16_t Online, int16_t Block, int16_t Pass, int16_t OnlyFriend,
                        int16_t FriendPass, int16_t Process, int16_t NoKorean, int16_t Japanese,
                        int16_t English, int16_t Chinese, int16_t Html, int16_t FileExist,
                        int16_t NoSubject, int16_t NoContent, int16_t SpamRead, int16_t Manage,
                        int16_t Level, int16_t Term);
    void GetOptionValue(int16_t& Ask, int16_t& Grade, int16_t& Frienduse, int16_t& Spammer,
                        int16_t& Online, int16_t& Block, int16_t& Pass, int16_t& OnlyFriend,
                        int16_t& FriendPass, int16_t& Process, int16_t& NoKorean, int16_t& Japanese,
                        int16_t& English, int16_t& Chinese, int16_t& Html, int16_t& FileExist,
                        int16_t& NoSubject, int16_t& NoContent, int16_t& SpamRead, int16_t& Manage,
                        int16_t& Level, int16_t& Term);
};
