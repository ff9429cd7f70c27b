#include "PelorinOutlook/host/setup_guide.h"

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/save_failures.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/skip_errors.h"

namespace host {
namespace {

constexpr int kFirstPage = 1;
constexpr int kLastPage = 6;

int16_t showPage(PelorinUtil& util, int page, QObject* main) {
    switch (page) {
        case 1:
            return util.ShowGuide1(UserEmail.get(), main);
        case 2:
            return util.ShowGuide2();
        case 3:
            return util.ShowGuide3();
        case 4:
            return util.ShowGuide4();
        case 5:
            return util.ShowGuide5();
        case 6:
            return util.ShowGuide6();
        default:
            return 0;
    }
}

}  // namespace

void RunSetupGuide(QObject* main) {
    using namespace engine;
    if (!Util) return;
    try {
        Util->SetOptionValue(Option_Guide_Ask, Option_Filter_NewGrade, FriendListUse,
                             SpammerListUse, Option_Online_Use, BlockRuleUse, PassRuleUse,
                             Option_OnlyFriend_Use, Option_FriendPass_Use, Option_Process_NewIndex,
                             Option_SFilter_NoKorean, Option_SFilter_Japanese,
                             Option_SFilter_English, Option_SFilter_Chinese, Option_SFilter_Html,
                             Option_SFilter_FileExist, Option_SFilter_NoSubject,
                             Option_SFilter_NoContent, Option_Spam_Read, Option_Folder_Manage,
                             Option_Folder_Level, Option_Folder_Term);
    } catch (const std::exception& e) {
        // A grade or period that is no byte: the guide cannot show them.
        vb::recordError(e);
        return;
    }
    // Each page names the next one; 0 (or anything past the last) ends the walk.
    int page = kFirstPage;
    while (page >= kFirstPage && page <= kLastPage) page = showPage(*Util, page, main);

    Util->GetOptionValue(Option_Guide_Ask, Option_Filter_NewGrade, FriendListUse, SpammerListUse,
                         Option_Online_Use, BlockRuleUse, PassRuleUse, Option_OnlyFriend_Use,
                         Option_FriendPass_Use, Option_Process_NewIndex, Option_SFilter_NoKorean,
                         Option_SFilter_Japanese, Option_SFilter_English, Option_SFilter_Chinese,
                         Option_SFilter_Html, Option_SFilter_FileExist, Option_SFilter_NoSubject,
                         Option_SFilter_NoContent, Option_Spam_Read, Option_Folder_Manage,
                         Option_Folder_Level, Option_Folder_Term);
    // Hiding the pictures of HTML mails is not offered on that client.
    if (Option_Process_NewIndex == 1 && IsSecuredOutlook2000 != vb::False)
        Option_Process_NewIndex = 0;
    SkipErrors([] { InitSpamFolders(); });
    // What the walk confirmed is written at once, the friends of its first
    // page too; failures are told together.
    pelorin::SaveFailureBox failures;
    SkipErrors([] {
        if (UserEmail) UserEmail->SaveEmailFile();
    });
    SkipErrors([] { SaveFilterOptions(); });
    SkipErrors([] { SaveSpecialFilterOptions(); });
    SkipErrors([] { SaveFolderOptions(); });
    SkipErrors([] { SaveUIOptions(); });
}

}  // namespace host
