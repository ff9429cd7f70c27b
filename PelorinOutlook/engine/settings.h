// The add-in's settings: module-wide values in memory, loaded from HKCU
// "Software\Pelorin20\Outlook" at start-up, written back at shut-down and
// by whatever confirms a change (a settings page's OK writes its group), so
// that a crash keeps what the user confirmed.
// Every other part of the add-in reads and writes the values here; only the
// load and save procedures below touch the registry.
//
// Booleans are -1/0 (vb::True / vb::False), Integers 16-bit, dates QDateTime.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "platform/vb/vb.h"

namespace engine {

using VbBool = int16_t;

// Registry key of every setting (under HKCU).
inline constexpr const char* kSettingsKey = "Software\\Pelorin20\\Outlook";

// --- Filter group -----------------------------------------------------------
inline VbBool Option_Filter_Use = vb::True;       // filtering on
inline int16_t Option_Filter_NewGrade = 1;        // current filter grade
inline VbBool Option_Online_Use = vb::True;       // online list and rules
inline VbBool Option_OnlyFriend_Use = vb::False;  // only friends are normal
inline VbBool Option_FriendPass_Use = vb::False;  // only friends and pass rules are normal
inline int16_t Option_Process_NewIndex = 0;       // global processing option of spam
inline VbBool Option_Spam_Read = vb::True;        // mark spam as read

// --- Warning-mail group -----------------------------------------------------
inline QString Option_Mail_Smtp;
inline int16_t Option_Mail_Port = 25;
inline int16_t Option_Mail_Default = 1;  // non-zero: built-in text; 0: "warn.dat"
inline VbBool Option_Warn_Inner = vb::True;
inline VbBool Option_Mail_Ask = vb::True;
// The warning-mail text of "warn.dat": subject, and body whose every line
// ends with CR LF.
inline QString WarnMailSubject;
inline QString WarnMailBody;

// --- Spam-folder group ------------------------------------------------------
inline int16_t Option_Folder_Manage = 0;  // 0 one spam folder, 1 one per kind
inline int16_t Option_Folder_Level = 2;   // 0 Inbox, 1 Deleted Items, 2 top folder
inline VbBool Option_Folder_Delete = vb::False;
inline int16_t Option_Folder_Term = 3;
inline QDateTime Option_Folder_Day;  // last emptying of the spam folders

// --- User-interface group ---------------------------------------------------
inline VbBool Option_ToFriend_Ask = vb::True;
inline int16_t Option_ToFriend_Format = 0;  // 0 whole address, 1 "@" + domain
inline VbBool Option_ToFriend_Name = vb::False;
inline VbBool Option_ToSpammer_Ask = vb::True;
inline VbBool Option_Filtering_Ask = vb::True;
inline int16_t Option_Filtering_Folder = 0;  // 0 current folder, otherwise all
inline VbBool Option_Filtering_Again = vb::False;
inline VbBool Option_Filtering_SubFolder = vb::False;
inline VbBool Option_Filtering_ReadMail = vb::True;
inline VbBool Option_Filtering_Fast = vb::True;
inline VbBool Option_ToBlock_Ask = vb::True;
inline VbBool Option_ToBlock_Subject = vb::True;
inline VbBool Option_ToBlock_Email = vb::False;
inline VbBool Option_Notice_Popup = vb::True;
inline VbBool Option_Update_Popup = vb::True;
inline VbBool Option_NewMail_Ask = vb::True;
inline VbBool Option_Guide_Ask = vb::True;
inline VbBool Option_Filtering_AutoClose = vb::False;
inline int16_t Option_Update_Term = 1;
inline QDateTime Option_Update_Check;  // last update check
inline VbBool Option_Start_FriendForm = vb::False;

// --- Special-rule group -----------------------------------------------------
inline VbBool Option_SFilter_NoKorean = vb::False;
inline VbBool Option_SFilter_English = vb::False;
inline VbBool Option_SFilter_Japanese = vb::True;
inline VbBool Option_SFilter_Chinese = vb::True;
inline VbBool Option_SFilter_FileExist = vb::False;
inline VbBool Option_SFilter_Html = vb::False;
inline VbBool Option_SFilter_NoSubject = vb::False;
inline VbBool Option_SFilter_NoContent = vb::False;
inline VbBool Option_SFilter_Exchange = vb::True;  // pass senders with "/" in the address

// --- Spam-folder EntryIDs (written as soon as folders are found or made) ----
inline QString DefaultEntryID;
inline QString AdultEntryID;
inline QString AdvEntryID;
inline QString VirusEntryID;

// --- Read at start-up only --------------------------------------------------
inline QString LastNoticeKey;           // "Notice"
inline QString InstalledUpdateVersion;  // "Update"

// --- Never stored: set again at every start ---------------------------------
inline VbBool FriendListUse = vb::True;
inline VbBool SpammerListUse = vb::True;
inline VbBool BlockRuleUse = vb::True;
inline VbBool PassRuleUse = vb::True;
inline VbBool NewMailWatch = vb::True;
inline int16_t ToSpammerFormat = 0;
inline VbBool ToSpammerName = vb::False;
inline VbBool IsOutlook2000 = vb::False;
inline VbBool IsSecuredOutlook2000 = vb::False;
// True from the start of the add-in's shut-down.
inline VbBool ShuttingDown = vb::False;

// --- Paths and addresses filled by InitOptions ------------------------------
inline QString SpamMailPath;         // add-in folder + "/SpamMail.msg"
inline QString WarnFilePath;         // add-in folder + "/warn.dat"
inline QString InspectFileListPath;  // add-in folder + "/folder.lst"
inline QString NoticeUrlPath;        // notice page on the product's web server
inline QString UpdateInfoUrlPath;    // update-info text on the product's web server

// Start-up: paths, defaults, "Notice"/"Update", the client-version flags
// (from the client's Version text), then every group and the watched-folder
// list (which needs the spam-folder module's name space, see spam_folders.h).
void InitOptions(const QString& applicationVersion);
void SetDefaultOptions();
// Sets IsOutlook2000 / IsSecuredOutlook2000 from a client Version text.
void SetClientVersionFlags(const QString& applicationVersion);

// Shut-down: every group, then "folder.lst".
void SaveOptions();

// Each group's save writes its values in one change of the registry (all or
// none reach the disk); a failure is told with its cause (save_failures.h),
// in the caller's SaveFailureBox when one is open.

void LoadFilterOptions();
void SaveFilterOptions();
void LoadWarnMailOptions();
void SaveWarnMailOptions();
void LoadFolderOptions();
void SaveFolderOptions();
void LoadUIOptions();
void SaveUIOptions();
void LoadSpecialFilterOptions();
void SaveSpecialFilterOptions();
void LoadSpamFolderIds();
void SaveSpamFolderIds();

}  // namespace engine
