// PelorinUtil: the setup guide's pages and its option block.
#include <QCoreApplication>

#include "PelorinCommon/guide_forms.h"
#include "PelorinCommon/guide_options.h"
#include "PelorinCommon/pelorin_util.h"
#include "platform/gui/form_list.h"
#include "platform/vb/vb.h"

namespace {

// Loads the page, shows it and unloads it again, so that the next showing
// loads it afresh from the option block. 0 when it could not be shown.
template <class Page, class Show>
int16_t showGuidePage(Show show) {
    // Without an application object no page can be shown, so the walk ends with 0 before the page
    // is loaded.
    if (!QCoreApplication::instance()) return 0;
    int16_t result = 0;
    try {
        // The page's own ShowGuide gives the next page number; it is narrowed to int16_t for the
        // caller.
        result = int16_t(show(gui::Load<Page>()));
    } catch (const std::exception& e) {
        // A page that throws is recorded as the VB error and ends the walk (0), as if it had not
        // been shown.
        vb::recordError(e);
        result = 0;
    }
    // Runs after a normal return and after a caught exception, so every showing starts from a
    // freshly loaded page.
    gui::Unload<Page>();
    return result;
}

uint8_t toByte(int16_t value) {
    // Example: 255 passes as 255; 256 or -1 raise before any copy.
    if (value < 0 || value > 255) vb::Err().Raise(vb::kOverflow, QStringLiteral("Overflow"));
    return uint8_t(value);
}

}  // namespace

// Called from the PelorinUtil destructor, after the other forms are unloaded.
void UnloadGuideForms() {
    gui::Unload<GuideForm1>();
    gui::Unload<GuideForm2>();
    gui::Unload<GuideForm3>();
    gui::Unload<GuideForm4>();
    gui::Unload<GuideForm5>();
    gui::Unload<GuideForm6>();
}

int16_t PelorinUtil::ShowGuide1(PelorinEmail* g_List, QObject* Main) {
    // The lambda is called inside showGuidePage, so capturing the two pointers by reference is
    // enough.
    return showGuidePage<GuideForm1>(
        [&](GuideForm1* page) { return page->ShowGuide(g_List, Main); });
}

int16_t PelorinUtil::ShowGuide2() {
    return showGuidePage<GuideForm2>([](GuideForm2* page) { return page->ShowGuide(); });
}

int16_t PelorinUtil::ShowGuide3() {
    return showGuidePage<GuideForm3>([](GuideForm3* page) { return page->ShowGuide(); });
}

int16_t PelorinUtil::ShowGuide4() {
    return showGuidePage<GuideForm4>([](GuideForm4* page) { return page->ShowGuide(); });
}

int16_t PelorinUtil::ShowGuide5() {
    return showGuidePage<GuideForm5>([](GuideForm5* page) { return page->ShowGuide(); });
}

int16_t PelorinUtil::ShowGuide6() {
    return showGuidePage<GuideForm6>([](GuideForm6* page) { return page->ShowGuide(); });
}

void PelorinUtil::SetOptionValue(int16_t Ask, int16_t Grade, int16_t Frienduse, int16_t Spammer,
                                 int16_t Online, int16_t Block, int16_t Pass, int16_t OnlyFriend,
                                 int16_t FriendPass, int16_t Process, int16_t NoKorean,
                                 int16_t Japanese, int16_t English, int16_t Chinese, int16_t Html,
                                 int16_t FileExist, int16_t NoSubject, int16_t NoContent,
                                 int16_t SpamRead, int16_t Manage, int16_t Level, int16_t Term) {
    // Both bytes are checked before anything is copied.
    const uint8_t grade = toByte(Grade);
    const uint8_t term = toByte(Term);
    // Positional: the order here must follow the fields of the option block, with grade second and
    // term last; a swapped pair would land in the wrong option unnoticed.
    DataModule::GuideOption() = {Ask,      grade,      Frienduse,  Spammer,   Online,    Block,
                                 Pass,     OnlyFriend, FriendPass, Process,   NoKorean,  Japanese,
                                 English,  Chinese,    Html,       FileExist, NoSubject, NoContent,
                                 SpamRead, Manage,     Level,      term};
}

void PelorinUtil::GetOptionValue(int16_t& Ask, int16_t& Grade, int16_t& Frienduse, int16_t& Spammer,
                                 int16_t& Online, int16_t& Block, int16_t& Pass,
                                 int16_t& OnlyFriend, int16_t& FriendPass, int16_t& Process,
                                 int16_t& NoKorean, int16_t& Japanese, int16_t& English,
                                 int16_t& Chinese, int16_t& Html, int16_t& FileExist,
                                 int16_t& NoSubject, int16_t& NoContent, int16_t& SpamRead,
                                 int16_t& Manage, int16_t& Level, int16_t& Term) {
    // Reads whatever the guide pages left in the block since SetOptionValue.
    const auto& o = DataModule::GuideOption();
    Ask = o.Ask;
    // Grade and Term widen from their byte, so they read back as 0..255.
    Grade = o.Grade;
    Frienduse = o.Frienduse;
    Spammer = o.Spammer;
    Online = o.Online;
    Block = o.Block;
    Pass = o.Pass;
    OnlyFriend = o.OnlyFriend;
    FriendPass = o.FriendPass;
    Process = o.Process;
    NoKorean = o.NoKorean;
    Japanese = o.Japanese;
    English = o.English;
    Chinese = o.Chinese;
    Html = o.Html;
    FileExist = o.FileExist;
    NoSubject = o.NoSubject;
    NoContent = o.NoContent;
    SpamRead = o.SpamRead;
    Manage = o.Manage;
    Level = o.Level;
    Term = o.Term;
}
