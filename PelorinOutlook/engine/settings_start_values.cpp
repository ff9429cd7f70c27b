/*
 * Records the start value of every setting listed below and puts them back on request. Each keep()
 * call stores a lambda holding the setting's address and a copy of its value at library load.
 * RestoreSettingsStartValues runs those lambdas to write the copies back. A setting left out of
 * the list is not restored.
 */
#include "PelorinOutlook/engine/settings_start_values.h"

#include <functional>
#include <vector>

#include "PelorinOutlook/engine/settings.h"

namespace engine {
namespace {

// A function-local static is built on first use, so keep() can append to it while the library's
// static initialisers are still running, whatever order they run in.
std::vector<std::function<void()>>& restorers() {
    static std::vector<std::function<void()>> all;
    return all;
}

// Remembers the setting's value now, while the library is being loaded.
template <class T>
void keep(T* setting) {
    // The copy is taken once, when keep() runs; later changes to the setting do not change what
    // restore writes back. For example, Option_Folder_Term starts at 3, so restore always sets it
    // to 3 again.
    restorers().push_back([setting, start = *setting] { *setting = start; });
}

// Runs after the settings' own initialisers: they come first in this file.
const bool kStartValuesKept = [] {
    keep(&Option_Filter_Use);
    keep(&Option_Filter_NewGrade);
    keep(&Option_Online_Use);
    keep(&Option_OnlyFriend_Use);
    keep(&Option_FriendPass_Use);
    keep(&Option_Process_NewIndex);
    keep(&Option_Spam_Read);
    keep(&Option_Mail_Smtp);
    keep(&Option_Mail_Port);
    keep(&Option_Mail_Default);
    keep(&Option_Warn_Inner);
    keep(&Option_Mail_Ask);
    keep(&WarnMailSubject);
    keep(&WarnMailBody);
    keep(&Option_Folder_Manage);
    keep(&Option_Folder_Level);
    keep(&Option_Folder_Delete);
    keep(&Option_Folder_Term);
    keep(&Option_Folder_Day);
    keep(&Option_ToFriend_Ask);
    keep(&Option_ToFriend_Format);
    keep(&Option_ToFriend_Name);
    keep(&Option_ToSpammer_Ask);
    keep(&Option_Filtering_Ask);
    keep(&Option_Filtering_Folder);
    keep(&Option_Filtering_Again);
    keep(&Option_Filtering_SubFolder);
    keep(&Option_Filtering_ReadMail);
    keep(&Option_Filtering_Fast);
    keep(&Option_ToBlock_Ask);
    keep(&Option_ToBlock_Subject);
    keep(&Option_ToBlock_Email);
    keep(&Option_Notice_Popup);
    keep(&Option_Update_Popup);
    keep(&Option_NewMail_Ask);
    keep(&Option_Guide_Ask);
    keep(&Option_Filtering_AutoClose);
    keep(&Option_Update_Term);
    keep(&Option_Update_Check);
    keep(&Option_Start_FriendForm);
    keep(&Option_SFilter_NoKorean);
    keep(&Option_SFilter_English);
    keep(&Option_SFilter_Japanese);
    keep(&Option_SFilter_Chinese);
    keep(&Option_SFilter_FileExist);
    keep(&Option_SFilter_Html);
    keep(&Option_SFilter_NoSubject);
    keep(&Option_SFilter_NoContent);
    keep(&Option_SFilter_Exchange);
    keep(&DefaultEntryID);
    keep(&AdultEntryID);
    keep(&AdvEntryID);
    keep(&VirusEntryID);
    keep(&LastNoticeKey);
    keep(&InstalledUpdateVersion);
    keep(&FriendListUse);
    keep(&SpammerListUse);
    keep(&BlockRuleUse);
    keep(&PassRuleUse);
    keep(&NewMailWatch);
    keep(&ToSpammerFormat);
    keep(&ToSpammerName);
    keep(&IsOutlook2000);
    keep(&IsSecuredOutlook2000);
    keep(&ShuttingDown);
    keep(&SpamMailPath);
    keep(&WarnFilePath);
    keep(&InspectFileListPath);
    keep(&NoticeUrlPath);
    keep(&UpdateInfoUrlPath);
    return true;
}();

}  // namespace

// The values are restored in the order the keep() calls appear above. Calling this function more
// than once has the same effect as calling it once.
void RestoreSettingsStartValues() {
    for (const auto& restore : restorers()) restore();
}

}  // namespace engine
