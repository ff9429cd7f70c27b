// The shared message boxes, folder helpers, emptying the spam folders and the
// update manager's Run value.
#include <filesystem>
#include <fstream>

#include "PelorinOutlook/engine/progress_hook.h"
#include "engine_profile.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/gui/message_box_service.h"

namespace enginetest {
namespace {

using namespace engine;

using UtilityTest = EngineProfile;

// Four answers are scripted in the order the boxes appear: three OK, then No, which AskYesNo must
// return.
TEST_F(UtilityTest, TheFourBoxesShowTextIconButtonsAndTitle) {
    gui::ScriptedMessageBoxes boxes;
    for (int n = 0; n < 3; ++n) boxes.expect(gui::vbOK);
    boxes.expect(gui::vbNo);
    // Raising error 5 sets vb::Err(), so ShowErrorMessage has a description to append. The
    // exception itself is dropped, because only the Err state is needed.
    try {
        vb::Err().Raise(5, QStringLiteral("잘못된 호출"));
    } catch (const vb::Error&) {
    }
    ShowErrorMessage(QStringLiteral("X"));
    ShowInfoMessage(QStringLiteral("info"));
    ShowErrorText(QStringLiteral("plain error"));
    EXPECT_EQ(AskYesNo(QStringLiteral("ask?")), gui::vbNo);
    ASSERT_EQ(boxes.shown().size(), 4u);
    // The prompt and style expected for each box, in call order. The title is checked in the loop
    // and is the same for all four.
    const struct {
        QString prompt;
        int style;
    } expected[] = {
        {QStringLiteral("X\r\n ERROR : \r\n잘못된 호출"), gui::vbCritical},
        {QStringLiteral("info"), gui::vbInformation},
        {QStringLiteral("plain error"), gui::vbCritical},
        {QStringLiteral("ask?"), gui::vbYesNo + gui::vbInformation},
    };
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(boxes.shown()[n].prompt, expected[n].prompt);
        EXPECT_EQ(boxes.shown()[n].style, expected[n].style);
        EXPECT_EQ(boxes.shown()[n].title, QStringLiteral("펠로린"));
    }
}

TEST_F(UtilityTest, FolderHelpersFindNameAndWalk) {
    const FolderPtr top = RootFolder;
    // The top folder's path is its name plus a backslash, and each level below adds its own name
    // and a backslash.
    EXPECT_EQ(GetFolderPath(top), QStringLiteral("개인 폴더\\"));
    const FolderPtr sub = InboxFolder->Folders()->Add(QStringLiteral("하위"), 6);
    EXPECT_EQ(GetFolderPath(sub), QStringLiteral("개인 폴더\\받은 편지함\\하위\\"));
    EXPECT_EQ(GetRootFolder(sub)->EntryID(), top->EntryID());
    EXPECT_EQ(FindInboxFolder(top)->EntryID(), InboxFolder->EntryID());
    EXPECT_EQ(FindDeletedItemsFolder(top)->EntryID(), DeletedItemsFolder->EntryID());
    // A null folder gives null instead of throwing.
    EXPECT_FALSE(FindInboxFolder(nullptr));

    // English names: any case for the Inbox, none for Deleted Items.
    auto other = app_->session().profile().createStore("Other");
    auto& profile = app_->session().profile();
    // Checks the English names in a second store: "INBOX" matches the case-insensitive inbox test,
    // while "Deleted Items" is not taken, because only the Korean name counts.
    for (const char* name : {"Deleted Items", "INBOX"})
        profile.createFolder(other.entryId, name, 0);
    const FolderPtr otherTop =
        OutlookNameSpace->GetFolderFromID(QString::fromStdString(other.entryId));
    EXPECT_EQ(FindInboxFolder(otherTop)->Name(), QStringLiteral("INBOX"));
    EXPECT_FALSE(FindDeletedItemsFolder(otherTop));

    // GetOrAddFolder takes over an existing folder, otherwise makes one.
    EXPECT_EQ(GetOrAddFolder(InboxFolder->Folders(), QStringLiteral("하위"))->EntryID(),
              sub->EntryID());
    // A name that is not there makes a new folder. Made with olFolderInbox, it has default item
    // type 0.
    const FolderPtr made = GetOrAddFolder(InboxFolder->Folders(), QStringLiteral("새 폴더"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->DefaultItemType(), 0);
}

// Counts the dialog's values and cancels after `cancelAfter` of them.
struct CountingProgress : ProcessProgress {
    // Static, so the counts survive the dialog's destruction. Nothing resets them, so only one
    // test reads them.
    inline static int forms = 0, unloads = 0, cancelAfter = -1;
    int values = 0;
    void SetProcessForm(int32_t, const QString&, const QString&) override { ++forms; }
    bool IsProcess() override { return cancelAfter < 0 || values < cancelAfter; }
    void SetCurrentValue(int32_t) override { ++values; }
    void Unload() override { ++unloads; }
};

TEST_F(UtilityTest, EmptyingTheSpamFoldersStopsWhenCancelled) {
    ProcessProgressFactoryScope progress([] { return std::make_unique<CountingProgress>(); });
    Option_Folder_Manage = 1;
    InitSpamFolders();
    // Both folders are empty, so EmptySpamFolders returns before it creates a dialog and forms
    // stays 0.
    EmptySpamFolders();
    EXPECT_EQ(CountingProgress::forms, 0);  // nothing to empty: no dialog

    for (int n = 0; n < 3; ++n) deliver(DefaultSpamFolder, simpleMessage("a"));
    for (int n = 0; n < 2; ++n) deliver(VirusSpamFolder, simpleMessage("b"));
    // The default folder is emptied first. Mail 1: the check passes and values becomes 1. Mail 2:
    // the check passes and values becomes 2. Mail 3 is removed and the check fails, so the default
    // folder ends at 0 and the virus folder keeps 2.
    CountingProgress::cancelAfter = 2;  // cancelled while the third mail goes
    EmptySpamFolders();
    EXPECT_EQ(DefaultSpamFolder->Items()->Count(), 0);
    EXPECT_EQ(VirusSpamFolder->Items()->Count(), 2);
    // The cancelled run still unloads its dialog once.
    EXPECT_EQ(CountingProgress::unloads, 1);

    CountingProgress::cancelAfter = -1;
    EmptySpamFolders();
    EXPECT_EQ(VirusSpamFolder->Items()->Count(), 0);
}

// Two calls write the same value name, so the second call overwrites it.
TEST_F(UtilityTest, UpdateManagerRunValueIsWrittenOnce) {
    RegisterUpdateManager();
    RegisterUpdateManager();
    const char* runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const auto value =
        platform::registry::readString(platform::HKEY_CURRENT_USER, runKey, "PLOUpdateManager");
    ASSERT_TRUE(value);
    // The stored value is the CP949 bytes of the add-in folder path joined with
    // "PLOUpdateManager".
    EXPECT_EQ(*value, platform::codepage::utf8ToCp949(
                          (platform::paths::appDir() / "PLOUpdateManager").string()));
}

TEST_F(UtilityTest, HelpAndPagesGoToTheDesktopOpener) {
    std::filesystem::create_directories(platform::paths::appDir());
    // The help file must exist, or ShowHelpFile shows a box instead of calling the opener.
    std::ofstream(platform::paths::appDir() / "pelorin.chm") << "help";
    QStringList started;
    {
        // Replaces the opener for this block and records each call. Returning true keeps the
        // failure boxes from showing.
        ShellOpenerScope opener([&](const QString& program, const QStringList& args) {
            started << program + u' ' + args.join(u' ');
            return true;
        });
        ShowHelpFile();
        OpenUrl(QStringLiteral("http://www.example.com/notice"));
    }
    ASSERT_EQ(started.size(), 2);
    EXPECT_TRUE(started[0].endsWith(QStringLiteral("/app/pelorin.chm")));
    // The address reaches xdg-open unchanged.
    EXPECT_EQ(started[1], QStringLiteral("xdg-open http://www.example.com/notice"));
}

}  // namespace
}  // namespace enginetest
