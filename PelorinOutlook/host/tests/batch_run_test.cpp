// The batch run's walk over a small mailbox: which mails the re-check and
// read-mail choices restrict it to, which folders it enters (spam folders
// skipped, their sub-folders walked, other item types left out), how it
// counts folders and mails, the fast check, cancelling between two mails,
// mail taken away while the event loop runs, and a failing run.
#include <gtest/gtest.h>

#include <QTimer>

#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/tests/check_fixture.h"
#include "PelorinOutlook/host/batch_run.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/tests/recording_progress.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/items.h"
#include "mailclient/model/user_properties.h"
#include "platform/gui/message_box_service.h"

namespace host::testing {
namespace {

namespace model = mailclient::model;
using engine::testing::message;
using FolderPtr = std::shared_ptr<model::MAPIFolder>;
using ItemPtr = std::shared_ptr<model::Item>;

// Sets up a small mailbox whose current folder is the inbox. The defaults are the current folder
// alone, no sub-folders, no re-check, read mail included and the fast check; each test changes
// only what it examines.
class BatchRun : public engine::testing::CheckFixture {
protected:
    void SetUp() override {
        CheckFixture::SetUp();
        OutlookApplication = app;
        explorer = app->Explorers()->Add(inbox);
        explorer->Activate();
        engine::Option_Filtering_Folder = 0;
        engine::Option_Filtering_SubFolder = vb::False;
        engine::Option_Filtering_Again = vb::False;
        engine::Option_Filtering_ReadMail = vb::True;
        engine::Option_Filtering_Fast = vb::True;
    }

    // Clears the explorers and globals before the base TearDown, so that no run state leaks into
    // the next test.
    void TearDown() override {
        app->Explorers()->closeAll();
        explorer.reset();
        OutlookApplication.reset();
        BatchRunning = vb::False;
        CheckFixture::TearDown();
    }

    FolderPtr top() { return std::dynamic_pointer_cast<model::MAPIFolder>(inbox->Parent()); }

    // The type is passed straight to Folders()->Add; the tests pass olFolderContacts to make a
    // folder that is not a mail folder.
    FolderPtr addFolder(const FolderPtr& parent, const QString& name, int type = -1) {
        return parent->Folders()->Add(name, type);
    }

    // Adds a message straight to the store and returns the model item for it; `seen` decides
    // whether it starts out read.
    ItemPtr put(const FolderPtr& folder, const std::string& subject, bool seen = false,
                const std::string& body = "Hello.\n") {
        auto info = app->session().profile().addMessage(
            folder->entryId(),
            message("From: Kim <kim@example.com>\nTo: lee@example.org\nSubject: " + subject + "\n",
                    body),
            seen);
        return ns->GetItemFromID(QString::fromStdString(info.entryId));
    }

    // Subjects of the mails the run judged, in the order judged.
    QStringList judged() const {
        QStringList subjects;
        for (const auto& row : rows) subjects << row.subject;
        return subjects;
    }

    // The folder paths the run reported, in order.
    static QStringList walked(const RecordingProgress& progress) {
        QStringList paths;
        for (const QString& line : progress.log)
            if (line.startsWith(u'<')) paths << line.mid(1, line.size() - 2);
        return paths;
    }

    std::shared_ptr<model::Explorer> explorer;
};

TEST_F(BatchRun, ReCheckAndReadMailChoicesRestrictTheMailsChecked) {
    struct Row {
        bool again, readMail;
        QStringList expected;  // last item first
    };
    // A mileage of "PL" marks mail as already checked. Re-check brings those mails back and the
    // read-mail option brings read mails back, so only the row with both options on takes all
    // four.
    const Row table[] = {
        {false, false, {"fresh unread"}},
        {false, true, {"fresh unread", "fresh read"}},
        {true, false, {"fresh unread", "checked unread"}},
        {true, true, {"fresh unread", "fresh read", "checked unread", "checked read"}},
    };
    int n = 0;
    for (const Row& row : table) {
        SCOPED_TRACE(QStringLiteral("again %1, read mail %2")
                         .arg(row.again)
                         .arg(row.readMail)
                         .toStdString());
        // Each row gets a fresh folder, so the marks left by earlier rows' runs cannot change this
        // row's choice.
        const FolderPtr folder = addFolder(top(), QStringLiteral("줄 %1").arg(++n));
        put(folder, "checked read", true)->setMileage(QStringLiteral("PL"));
        put(folder, "checked unread", false)->setMileage(QStringLiteral("PL"));
        put(folder, "fresh read", true);
        put(folder, "fresh unread", false);
        explorer->setCurrentFolder(folder);
        engine::Option_Filtering_Again = vb::fromBool(row.again);
        engine::Option_Filtering_ReadMail = vb::fromBool(row.readMail);
        rows.clear();
        RecordingProgress progress;
        StartFiltering();
        EXPECT_EQ(judged(), row.expected);
        const int count = int(row.expected.size());
        // With no rules every judged mail is normal. For example, two mails give "2 0+2 0": the
        // total, then pass+normal, then spam.
        EXPECT_EQ(progress.counters, QStringLiteral("%1 0+%1 0").arg(count));
        // The expected order is: window shown, folder total, folder entered, mail total, folder
        // finished, end.
        EXPECT_EQ(progress.log,
                  (QStringList{"show", "folders 0/1", "<개인 폴더\\" + folder->Name() + "\\>",
                               QStringLiteral("mails 0/%1").arg(count), "folder 1", "end"}));
        EXPECT_EQ(progress.mailCounts, count);
        EXPECT_EQ(BatchRunning, vb::False);
    }
    // With neither re-check nor read mail, both conditions are required together: not yet marked
    // and still unread.
    EXPECT_EQ(BatchRestriction(false, false), "[Mileage]<>\"PL\" And [UnRead]=true");
}

TEST_F(BatchRun, AFolderWithOnlyCheckedMailShowsNoMail) {
    put(inbox, "one", false)->setMileage(QStringLiteral("PL"));
    put(inbox, "two", true)->setMileage(QStringLiteral("PL"));
    // With read mail off and re-check off, only unread, unmarked mail qualifies. Both mails here
    // are marked, so the folder reports no mail at all.
    engine::Option_Filtering_ReadMail = vb::False;
    RecordingProgress progress;
    StartFiltering();
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(progress.log.contains("mails 0/0"));
    EXPECT_EQ(progress.counters, "0 0+0 0");
}

TEST_F(BatchRun, EveryFolderRunSkipsTheSpamFoldersButWalksTheirSubFolders) {
    const FolderPtr archive = addFolder(inbox, QStringLiteral("보관"));
    const FolderPtr review = addFolder(engine::DefaultSpamFolder, QStringLiteral("검토"));
    addFolder(top(), QStringLiteral("주소록"), model::olFolderContacts);
    put(inbox, "in inbox");
    put(archive, "in archive");
    const ItemPtr inSpam = put(engine::DefaultSpamFolder, "in spam folder");
    put(review, "in spam sub-folder");
    engine::Option_Filtering_Folder = 1;
    RecordingProgress progress;
    StartFiltering();

    QStringList judgedSorted = judged();
    judgedSorted.sort();
    EXPECT_EQ(judgedSorted, (QStringList{"in archive", "in inbox", "in spam sub-folder"}));
    // The default spam folder's own mail is skipped, even though its sub-folder is walked.
    EXPECT_TRUE(inSpam->Mileage().isEmpty()) << "mail of a spam folder is not checked";
    const QStringList paths = walked(progress);
    EXPECT_TRUE(paths.contains("개인 폴더\\[펠로린함]\\검토\\"));
    EXPECT_TRUE(paths.contains("개인 폴더\\받은 편지함\\보관\\"));
    for (const QString& path : paths) {
        EXPECT_FALSE(path.endsWith("[펠로린함]\\")) << path.toStdString();
        EXPECT_FALSE(path.contains("연락처") || path.contains("주소록")) << path.toStdString();
    }
    // Every mail folder counts, the spam folders and the store's top folder
    // among them; the two contact folders do not.
    int mailFolders = 0;
    CountMailFolders(mailFolders, ns->Folders());
    EXPECT_EQ(mailFolders, 1 + 4 + 1 + 4 + 1);
    // The folder total is counted before the walk starts and appears as the second log line.
    EXPECT_EQ(progress.log.value(1), QStringLiteral("folders 0/%1").arg(mailFolders));
    EXPECT_TRUE(progress.log.contains(QStringLiteral("folder %1").arg(mailFolders)));
    EXPECT_EQ(progress.counters, "3 0+3 0");
}

TEST_F(BatchRun, CurrentFolderRunWalksItsSubFoldersOnlyWhenAsked) {
    const FolderPtr archive = addFolder(inbox, QStringLiteral("보관"));
    const FolderPtr year = addFolder(archive, QStringLiteral("2026"));
    addFolder(inbox, QStringLiteral("사람들"), model::olFolderContacts);
    put(inbox, "in inbox");
    put(archive, "in archive");
    put(year, "in 2026");
    put(top(), "beside inbox");

    RecordingProgress alone;
    // By default only the current folder is checked, so its sub-folders and its sibling are left
    // alone.
    StartFiltering();
    EXPECT_EQ(judged(), QStringList{"in inbox"});
    EXPECT_EQ(walked(alone), QStringList{"개인 폴더\\받은 편지함\\"});
    EXPECT_TRUE(alone.log.contains("folders 0/1"));

    rows.clear();
    engine::Option_Filtering_SubFolder = vb::True;
    // Re-check is needed because "in inbox" was marked by the first run and would otherwise be
    // skipped.
    engine::Option_Filtering_Again = vb::True;
    RecordingProgress withSubFolders;
    StartFiltering();
    // A folder is checked before its sub-folders, and the sub-folders are walked depth first.
    EXPECT_EQ(judged(), (QStringList{"in inbox", "in archive", "in 2026"}));
    EXPECT_EQ(withSubFolders.log.value(1), "folders 0/3");
    EXPECT_TRUE(withSubFolders.log.contains("folder 3"));
    EXPECT_EQ(withSubFolders.counters, "3 0+3 0");
}

TEST_F(BatchRun, CancelStopsBetweenTwoMailsAndLeavesTheRestUntouched) {
    const FolderPtr archive = addFolder(inbox, QStringLiteral("보관"));
    std::vector<ItemPtr> mails;
    for (int i = 0; i < 10; ++i) {
        mails.push_back(put(inbox, "inbox " + std::to_string(i)));
        mails.push_back(put(archive, "archive " + std::to_string(i)));
    }
    engine::Option_Filtering_Folder = 1;
    RecordingProgress progress;
    // The cancel button is pressed while the event loop runs after the third mail.
    progress.onMailCount = [&](int32_t count) {
        // Cancels after the third mail. The cancel arrives through the event loop, so the run
        // stops between two mails instead of part-way through one.
        if (count == 3) QTimer::singleShot(0, [&] { progress.EndFiltering(); });
    };
    StartFiltering();
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(progress.counters, "3 0+3 0");
    EXPECT_EQ(progress.mailCounts, 3);
    EXPECT_EQ(BatchRunning, vb::False);
    // After the cancel no other folder was entered.
    const int cancelledAt = int(progress.log.indexOf("end"));
    int judgedCount = 0;
    for (const ItemPtr& mail : mails) {
        // Untouched mail must not only lack the mark but also have no user property at all.
        const bool isJudged = mail->Mileage() == QLatin1String("PL");
        judgedCount += isJudged;
        if (!isJudged)
            EXPECT_EQ(mail->UserProperties()->Count(), 0) << mail->Subject().toStdString();
    }
    EXPECT_EQ(judgedCount, 3);
    EXPECT_TRUE(progress.log.mid(cancelledAt).filter(QStringLiteral("<")).isEmpty())
        << progress.log.join(u'|').toStdString();
}

TEST_F(BatchRun, AReCheckRunChecksAMailMovedIntoALaterFolderOnce) {
    const FolderPtr lists = addFolder(top(), QStringLiteral("목록"));
    // The pass rule moves "[list]" mails into a folder the every-folder walk visits later. With
    // re-check on, the run could meet them there again, yet each must be judged only once.
    addRule(rules, engine::PassRule, "8", engine::CondContains, "[list]", 0, lists->EntryID());
    for (int i = 0; i < 3; ++i) put(inbox, "[list] note " + std::to_string(i));
    put(inbox, "plain one");
    put(inbox, "plain two");
    engine::Option_Filtering_Folder = 1;
    engine::Option_Filtering_Again = vb::True;
    RecordingProgress progress;
    StartFiltering();
    EXPECT_EQ(rows.size(), 5u) << judged().join(u'|').toStdString();
    // Three pass verdicts for the moved list mails and two normal ones for the plain mails, with
    // five rows in total.
    EXPECT_EQ(progress.counters, "5 3+2 0");
    EXPECT_EQ(lists->Items()->Count(), 3);
}

TEST_F(BatchRun, TheFastCheckLeavesTheBodyUnread) {
    addRule(rules, engine::BlockRule, "9", engine::CondContains, "viagra");
    // The block word appears only in the body. The fast check never reads the body and judges the
    // mail normal, while the full check finds the word and counts it as spam.
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "full");
        const FolderPtr folder =
            addFolder(top(), fast ? QStringLiteral("빠른") : QStringLiteral("전체"));
        put(folder, "weekly offer", false, "Cheap viagra today.\n");
        explorer->setCurrentFolder(folder);
        engine::Option_Filtering_Fast = vb::fromBool(fast);
        RecordingProgress progress;
        StartFiltering();
        EXPECT_EQ(progress.counters, fast ? "1 0+1 0" : "1 0+0 1");
    }
}

TEST_F(BatchRun, MailTakenAwayWhileTheEventLoopRunsShortensTheWalk) {
    std::vector<ItemPtr> mails;
    for (int i = 0; i < 6; ++i) mails.push_back(put(inbox, "mail " + std::to_string(i)));
    RecordingProgress progress;
    // The user deletes the three oldest mails right after the first check.
    progress.onMailCount = [&](int32_t count) {
        // Deletes the three oldest mails after the first check; the walk runs from the newest mail
        // down, so those would have come last.
        if (count != 1) return;
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 3; ++i) mails[size_t(i)]->Delete();
        });
    };
    gui::ScriptedMessageBoxes boxes;  // no error box
    StartFiltering();
    // Only the three remaining mails are judged, and the vanished ones raise no error box.
    EXPECT_EQ(judged(), (QStringList{"mail 5", "mail 4", "mail 3"}));
    EXPECT_TRUE(boxes.failures().isEmpty()) << boxes.failures().join(u'\n').toStdString();
    EXPECT_EQ(progress.log.last(), "end");
}

TEST_F(BatchRun, AFailingRunShowsTheErrorBoxAndKeepsRunning) {
    put(inbox, "waiting");
    // With no explorer open there is no current folder, so the run fails.
    app->Explorers()->closeAll();
    gui::ScriptedMessageBoxes boxes;
    boxes.expect(gui::vbOK, QStringLiteral("검사도중 오류가 발생했습니다."));
    RecordingProgress progress;
    StartFiltering();
    EXPECT_TRUE(boxes.failures().isEmpty()) << boxes.failures().join(u'\n').toStdString();
    EXPECT_TRUE(rows.empty());
    // The window left open says that the run failed.
    const QString failed = QStringLiteral("comment 검사도중 오류가 발생했습니다.");
    EXPECT_EQ(progress.log, (QStringList{"show", failed}));
    // After a failure the window stays open and BatchRunning stays true until
    // CloseFilteringProgress is called.
    EXPECT_EQ(BatchRunning, vb::True) << "the user ends it with the cancel button";

    // Stands in for the cancel button: it ends the run, unloads the window and clears
    // BatchRunning.
    CloseFilteringProgress();
    EXPECT_EQ(progress.log, (QStringList{"show", failed, "end", "unload"}));
    EXPECT_EQ(BatchRunning, vb::False);
}

}  // namespace
}  // namespace host::testing
