// Spam folders found again, re-created, merged and placed; the watched-folder
// list "folder.lst".
#include "engine_profile.h"

#include <optional>

#include "PelorinOutlook/engine/progress_hook.h"
#include "platform/core/codepage.h"
#include "platform/core/registry.h"
#include "platform/gui/message_box_service.h"

namespace enginetest {
namespace {

using namespace engine;

// The text of a value under the settings key in HKEY_CURRENT_USER. An absent value reads as
// "<missing>", so an expectation of "" means the value was written and is empty.
std::string storedText(const char* name) {
    return platform::registry::readString(platform::HKEY_CURRENT_USER, kSettingsKey, name)
        .value_or("<missing>");
}

// A progress dialog that records its calls and cancels after `cancelAfter`
// values (never when negative).
struct RecordingProgress : ProcessProgress {
    // Static, so the test can still read it after the engine has destroyed the dialogs the factory
    // made. SetUp clears it for each test.
    inline static QStringList log;
    // Shared by every instance the factory makes. SetUp resets it to -1, so a cancel set in one
    // test does not carry into the next.
    inline static int cancelAfter = -1;
    // Counts SetCurrentValue calls on this one dialog, so each new dialog starts again from zero.
    int values = 0;
    void SetProcessForm(int32_t maximum, const QString& comment, const QString& title) override {
        // One line holds maximum, comment and title, separated by spaces. The merge test matches
        // such a line exactly.
        log << QStringLiteral("form %1 %2 %3").arg(maximum).arg(comment, title);
    }
    // With cancelAfter 1, the check passes before any value. After one SetCurrentValue, values is
    // 1 and every later check reports a cancel.
    bool IsProcess() override { return cancelAfter < 0 || values < cancelAfter; }
    void SetCurrentValue(int32_t value) override {
        ++values;
        log << QStringLiteral("value %1").arg(value);
    }
    void Unload() override { log << QStringLiteral("unload"); }
};

// Installs the recording dialog factory before each test and removes it in TearDown, before the
// profile is torn down.
class SpamFolderTest : public EngineProfile {
protected:
    void SetUp() override {
        EngineProfile::SetUp();
        RecordingProgress::log.clear();
        RecordingProgress::cancelAfter = -1;
        // While this scope lives, the progress dialogs the engine creates are RecordingProgress
        // instances; the log lines the tests check show this.
        progress_.emplace([] { return std::make_unique<RecordingProgress>(); });
    }
    void TearDown() override {
        // The scope ends first, so the profile teardown runs with the factory already put back, in
        // the reverse order of SetUp.
        progress_.reset();
        EngineProfile::TearDown();
    }
    // Held in an optional so SetUp can build the scope and TearDown can end it at a chosen point.
    std::optional<ProcessProgressFactoryScope> progress_;
};

// With the profile's default options, only the default spam folder is made, directly under the
// mailbox top folder. Its EntryID is stored and the Adv value is stored empty.
TEST_F(SpamFolderTest, FirstStartMakesOneFolderUnderTheTopFolderAndStoresItsId) {
    InitSpamFolders();
    ASSERT_TRUE(DefaultSpamFolder);
    EXPECT_FALSE(AdvSpamFolder || AdultSpamFolder || VirusSpamFolder);
    EXPECT_EQ(DefaultSpamFolder->Name(), kDefaultSpamFolderName);
    // The first check finds the top folder above the spam folder. The next one checks that its
    // direct parent is that top folder, so it was not placed deeper.
    EXPECT_EQ(GetRootFolder(DefaultSpamFolder)->EntryID(), RootFolder->EntryID());
    EXPECT_EQ(std::dynamic_pointer_cast<MAPIFolder>(DefaultSpamFolder->Parent())->EntryID(),
              RootFolder->EntryID());
    EXPECT_EQ(storedText("DefaultEntryID"), DefaultSpamFolder->EntryID().toStdString());
    EXPECT_EQ(storedText("AdvEntryID"), "");
    // IsSpamFolder compares EntryIDs with the four spam folder globals; the Inbox matches none of
    // them.
    EXPECT_TRUE(IsSpamFolder(DefaultSpamFolder));
    EXPECT_FALSE(IsSpamFolder(InboxFolder));
}

TEST_F(SpamFolderTest, FoldersAreFoundAgainByIdAndMadeAgainWhenDeleted) {
    // Option_Folder_Manage 1 makes all four kind folders, so four names start with "[펠로린".
    Option_Folder_Manage = 1;
    InitSpamFolders();
    const QString ids[] = {DefaultSpamFolder->EntryID(), AdvSpamFolder->EntryID(),
                           AdultSpamFolder->EntryID(), VirusSpamFolder->EntryID()};
    // Counting the names with that prefix shows that no duplicate folder was made.
    EXPECT_EQ(subFolderNames(RootFolder).filter(QStringLiteral("[펠로린")).size(), 4);

    // A new start: the objects are gone, the stored EntryIDs find the same folders.
    for (FolderPtr* f : {&DefaultSpamFolder, &AdvSpamFolder, &AdultSpamFolder, &VirusSpamFolder})
        f->reset();
    // The in-memory IDs are cleared, so LoadSpamFolderIds must bring them back from the registry,
    // as it would at a new start.
    DefaultEntryID = AdvEntryID = AdultEntryID = VirusEntryID = QString();
    LoadSpamFolderIds();
    // Getting the same four IDs proves the folders were found by their stored IDs and not made
    // again; the count of four confirms it.
    InitSpamFolders();
    EXPECT_EQ(DefaultSpamFolder->EntryID(), ids[0]);
    EXPECT_EQ(AdvSpamFolder->EntryID(), ids[1]);
    EXPECT_EQ(AdultSpamFolder->EntryID(), ids[2]);
    EXPECT_EQ(VirusSpamFolder->EntryID(), ids[3]);
    EXPECT_EQ(subFolderNames(RootFolder).filter(QStringLiteral("[펠로린")).size(), 4);

    // The user deletes the advertising folder; the removal event re-runs the init.
    AdvSpamFolder->Delete();
    // The stored Adv ID no longer finds a folder, so init makes a new one with a new EntryID and
    // stores that ID. The other folders keep theirs.
    InitSpamFolders();
    ASSERT_TRUE(AdvSpamFolder);
    EXPECT_NE(AdvSpamFolder->EntryID(), ids[1]);
    EXPECT_EQ(AdvSpamFolder->Name(), kAdvSpamFolderName);
    EXPECT_EQ(storedText("AdvEntryID"), AdvSpamFolder->EntryID().toStdString());
    EXPECT_EQ(DefaultSpamFolder->EntryID(), ids[0]);
}

TEST_F(SpamFolderTest, SwitchingBackToOneFolderMergesTheKindFolders) {
    Option_Folder_Manage = 1;
    InitSpamFolders();
    // Kept so the test can deliver to it; the global is cleared by the merge.
    const FolderPtr adv = AdvSpamFolder;
    deliver(adv, simpleMessage("ad one"));
    deliver(adv, simpleMessage("ad two"));
    deliver(DefaultSpamFolder, simpleMessage("already here"));

    // Going back to one folder moves 2 mails from the advertising folder to the default folder,
    // which already holds 1, so it ends with 3. The kind folders and their IDs are cleared.
    Option_Folder_Manage = 0;
    InitSpamFolders();
    EXPECT_FALSE(AdvSpamFolder || AdultSpamFolder || VirusSpamFolder);
    EXPECT_TRUE(AdvEntryID.isEmpty());
    EXPECT_EQ(DefaultSpamFolder->Items()->Count(), 3);
    EXPECT_EQ(subFolderNames(RootFolder).filter(QStringLiteral("[펠로린")),
              QStringList{kDefaultSpamFolderName});
    // The dialog maximum 2 equals the mails in the advertising folder. On failure the whole log is
    // printed.
    EXPECT_TRUE(RecordingProgress::log.contains(
        QStringLiteral("form 2 [펠로린:광고]->[펠로린함] 메일 이동중.. 메일이동")))
        << RecordingProgress::log.join(u'|').toStdString();
}

TEST_F(SpamFolderTest, ACancelledMergeKeepsTheKindFolder) {
    Option_Folder_Manage = 1;
    InitSpamFolders();
    for (int n = 0; n < 3; ++n) deliver(AdultSpamFolder, simpleMessage("adult"));
    // The dialog reports a cancel after its first value, so 1 of the 3 adult mails reaches the
    // default folder and 2 stay. The adult folder and its stored ID are kept.
    RecordingProgress::cancelAfter = 1;
    Option_Folder_Manage = 0;
    InitSpamFolders();
    ASSERT_TRUE(AdultSpamFolder);
    EXPECT_FALSE(AdultEntryID.isEmpty());
    EXPECT_EQ(AdultSpamFolder->Items()->Count(), 2);
    EXPECT_EQ(DefaultSpamFolder->Items()->Count(), 1);
}

TEST_F(SpamFolderTest, FoldersMoveUnderTheChosenParent) {
    InitSpamFolders();
    // Level 1 places the folder under the deleted-items folder, and level 0 under the Inbox. The
    // checks below follow it there and back.
    Option_Folder_Level = 1;
    InitSpamFolders();
    EXPECT_TRUE(subFolderNames(DeletedItemsFolder).contains(kDefaultSpamFolderName));
    Option_Folder_Level = 0;
    InitSpamFolders();
    EXPECT_TRUE(subFolderNames(InboxFolder).contains(kDefaultSpamFolderName));
    EXPECT_FALSE(subFolderNames(DeletedItemsFolder).contains(kDefaultSpamFolderName));

    // Without a "지운 편지함" in the mailbox the folder stays where it is.
    Option_Folder_Level = 2;
    // Level 2 leaves the folder at the mailbox top, as the final check shows.
    InitSpamFolders();
    // FindDeletedItemsFolder looks only at direct sub-folders of the top, so after this move it
    // finds nothing and level 1 has no target.
    DeletedItemsFolder->MoveTo(InboxFolder);  // no deleted-items folder at the top any more
    Option_Folder_Level = 1;
    InitSpamFolders();
    EXPECT_TRUE(subFolderNames(RootFolder).contains(kDefaultSpamFolderName));
}

TEST_F(SpamFolderTest, AFolderThatCannotBeMadeShowsTheErrorBox) {
    gui::ScriptedMessageBoxes boxes;
    // Scripts the one error box, answered with OK.
    boxes.expect(gui::vbOK, QStringLiteral("스팸함을 생성할 수 없습니다.\r\n펠로린이 정상적으로"));
    // With no Inbox and level 0, which places the folder under the Inbox, the folder has no parent
    // and cannot be made.
    InboxFolder.reset();
    Option_Folder_Level = 0;
    InitSpamFolders();
    EXPECT_FALSE(DefaultSpamFolder);
    EXPECT_TRUE(boxes.failures().isEmpty()) << boxes.failures().join(u'\n').toStdString();
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The " ERROR : " layout is that of ShowErrorMessage, which appends the last error's
    // description.
    EXPECT_TRUE(boxes.shown()[0].prompt.contains(QStringLiteral("\r\n ERROR : \r\n")));
}

// --- folder.lst -------------------------------------------------------------

using InspectFolderTest = EngineProfile;

// With no folder.lst, each store's inbox is watched, in store order. The second store's "INBOX" is
// found by the case-insensitive match.
TEST_F(InspectFolderTest, WithoutAFileTheInboxesAreWatched) {
    auto second = app_->session().profile().createStore("Work");
    app_->session().profile().createFolder(second.entryId, "INBOX", 0);
    LoadInspectFolders();
    ASSERT_EQ(InspectFolderCount, 2);
    EXPECT_EQ(InspectFolderEntry[0].EntryID, InboxFolder->EntryID());
    EXPECT_EQ(InspectFolderEntry[0].Path, QStringLiteral("개인 폴더\\받은 편지함\\"));
    EXPECT_EQ(InspectFolderEntry[1].Path, QStringLiteral("Work\\INBOX\\"));
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(InspectFolderEntry[n].Watched, vb::True);
        // LastCheck is set about 600 seconds before now, within 5 seconds.
        EXPECT_NEAR(InspectFolderEntry[n].LastCheck.secsTo(vb::Now()), 600, 5);
    }
}

TEST_F(InspectFolderTest, LinesAreReadAndWrittenByteForByte) {
    const FolderPtr korean = InboxFolder->Folders()->Add(QStringLiteral("회사 메일"), 6);
    const std::string inbox = InboxFolder->EntryID().toStdString();
    const std::string sub = korean->EntryID().toStdString();
    // The file is CP949 text with CRLF line ends, and the parts of a line are separated by "//".
    const std::string file = platform::codepage::utf8ToCp949(
        sub + "//개인 폴더\\받은 편지함\\회사 메일\\//False\r\n" +  //
        "   \r\n" +                                                 // blank: skipped
        "unknown-id//Gone\\//True\r\n" +                            // no such folder: dropped
        "only one part\r\n" +                                       // too few parts
        inbox + "//개인 폴더\\받은 편지함\\\r\n");                  // two parts: watched
    writeBytes(InspectFileListPath.toStdString(), file);
    LoadInspectFolders();
    // Of the five lines, only the first and the last are kept: the blank line, the unknown ID and
    // the one-part line are dropped.
    ASSERT_EQ(InspectFolderCount, 2);
    EXPECT_EQ(InspectFolderEntry[0].Watched, vb::False);
    EXPECT_EQ(InspectFolderEntry[1].Watched, vb::True);

    // Saving writes each kept entry with three parts, so the two-part line comes back with
    // "//True" added, still CP949 with CRLF.
    SaveInspectFolders();
    EXPECT_EQ(
        readBytes(InspectFileListPath.toStdString()),
        platform::codepage::utf8ToCp949(sub + "//개인 폴더\\받은 편지함\\회사 메일\\//False\r\n" +
                                        inbox + "//개인 폴더\\받은 편지함\\//True\r\n"));
}

TEST_F(InspectFolderTest, OnlyTwentyOneEntriesAreKept) {
    std::string file;
    std::vector<QString> ids;
    for (int n = 0; n < 25; ++n) {
        const FolderPtr f = InboxFolder->Folders()->Add(QStringLiteral("f%1").arg(n), 6);
        ids.push_back(f->EntryID());
        file += f->EntryID().toStdString() + "//p" + std::to_string(n) + "//True\r\n";
    }
    writeBytes(InspectFileListPath.toStdString(), file);
    // A Seen slot is filled before loading, to show that loading clears the earlier state of the
    // entries.
    InspectFolderEntry[3].Seen[5] = QStringLiteral("seen");
    InspectFolderEntry[3].NextSeen = 6;
    LoadInspectFolders();
    // Of 25 lines, 21 are kept. Entry 20 holds the 21st line's ID, so the first 21 are kept in
    // file order.
    ASSERT_EQ(InspectFolderCount, 21);
    EXPECT_EQ(InspectFolderEntry[20].EntryID, ids[20]);
    EXPECT_TRUE(InspectFolderEntry[3].Seen[5].isEmpty());
    // Loading sets NextSeen back to 1.
    EXPECT_EQ(InspectFolderEntry[3].NextSeen, 1);
}

}  // namespace
}  // namespace enginetest
