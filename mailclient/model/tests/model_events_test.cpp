// What an add-in meets when it walks, moves and watches: moves into the
// folder a mail is in, the listing across the model's own marks and moves,
// binding and unbinding item and folder events, folders removed outside the
// model, the scripted folder picker and meeting requests, small and large.
#include "mailclient/model/event_binding.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/items.h"
#include "mailclient/model/scripted_folder_picker.h"
#include "mailclient/model/store/maildir.h"
#include "model_fixture.h"
#include "platform/testing/big_mail_file.h"
#include "platform/testing/memory_cap.h"

#include <QSignalSpy>
#include <QTest>

#include <fstream>
#include <map>

using namespace mailclient::model;
using namespace mailclient::testing;
namespace fs = std::filesystem;

namespace {

class ModelEventsTest : public ModelTest {
protected:
    fs::path dirOf(const std::shared_ptr<MAPIFolder>& folder) {
        return app->session().profile().folder(folder->entryId()).dir;
    }
    // A mail another program puts into the folder (written to tmp/, renamed into new/).
    void deliverFromOutside(const std::shared_ptr<MAPIFolder>& folder, const std::string& name,
                            const std::string& subject) {
        fs::path dir = dirOf(folder);
        std::ofstream(dir / "tmp" / name, std::ios::binary) << sampleMessage(subject);
        fs::rename(dir / "tmp" / name, dir / "new" / name);
    }
};

TEST_F(ModelEventsTest, MoveIntoTheFolderTheMailIsInChangesAndAnnouncesNothing) {
    auto first = deliver(inbox, sampleMessage("first"));
    deliver(inbox, sampleMessage("second"));
    auto items = inbox->Items();
    QTest::qWait(100);  // the deliveries' own notices
    QSignalSpy added(items.get(), &Items::ItemAdd);
    const std::string pathBefore = app->session().profile().message(first->entryId()).path;

    EXPECT_EQ(first->Move(inbox), first);
    QTest::qWait(200);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(first->Parent(), inbox);
    EXPECT_EQ(items->Item(1), first);  // its place in the folder stays
    EXPECT_EQ(app->session().profile().message(first->entryId()).path, pathBefore);

    // A folder moved under the folder it is already in stays as well.
    auto sub = inbox->Folders()->Add("하위");
    QSignalSpy removed(inbox->Folders().get(), &Folders::FolderRemove);
    sub->MoveTo(inbox);
    QTest::qWait(200);
    EXPECT_EQ(removed.count(), 0);
}

// The batch run's walk: from the last mail to the first, marking each and
// moving some. The listing follows the model's own changes without reading
// the folder again (a mail that another program dropped in meanwhile shows
// up only once its notice has been handled), and each moved mail is
// announced once in its new folder.
TEST_F(ModelEventsTest, DownwardWalkThatMarksAndMovesKeepsTheListing) {
    for (int i = 1; i <= 9; ++i) deliver(inbox, sampleMessage("mail " + std::to_string(i)));
    auto spam = ns->GetDefaultFolder(olFolderDeletedItems)->Folders()->Add("[스팸함]");
    auto spamItems = spam->Items();
    QSignalSpy movedIn(spamItems.get(), &Items::ItemAdd);
    auto items = inbox->Items();
    auto unchecked = items->Restrict("[Mileage]<>\"PL\"");
    ASSERT_EQ(items->Count(), 9);
    ASSERT_EQ(unchecked->Count(), 9);
    QTest::qWait(100);

    deliverFromOutside(inbox, "outside.1", "from outside");  // no event loop until the walk ends
    int expected = 9;
    std::map<std::string, int> moved;
    for (int i = items->Count(); i >= 1; --i) {
        auto item = items->Item(i);
        EXPECT_EQ(item->Subject(), QString("mail %1").arg(i)) << i;
        item->setMileage("PL");
        EXPECT_EQ(unchecked->Count(), i - 1);
        if (i % 3 == 0) {
            item->Move(spam);
            moved[item->entryId()] = 0;
            --expected;
        }
        EXPECT_EQ(items->Count(), expected);
    }
    EXPECT_EQ(spamItems->Count(), 3);
    EXPECT_EQ(spamItems->Item(1)->Subject(), "mail 9");  // moved in last, listed last
    EXPECT_EQ(spamItems->Item(3)->Subject(), "mail 3");

    QTest::qWait(300);
    EXPECT_EQ(items->Count(), 7);  // now the outside mail is there
    EXPECT_EQ(unchecked->Count(), 1);
    EXPECT_EQ(unchecked->Item(1)->Subject(), "from outside");
    for (const auto& signal : movedIn)
        ++moved[signal.at(0).value<std::shared_ptr<Item>>()->entryId()];
    EXPECT_EQ(movedIn.count(), 3);
    for (const auto& [id, times] : moved) EXPECT_EQ(times, 1) << id;

    // Read state changes through the model follow into restricted listings too.
    auto unread = items->Restrict("[UnRead]=true");
    ASSERT_EQ(unread->Count(), 7);
    unread->Item(2)->setUnRead(false);
    EXPECT_EQ(unread->Count(), 6);
    items->Item(1)->Delete();
    EXPECT_EQ(items->Count(), 6);
    EXPECT_EQ(unread->Count(), 5);
}

TEST_F(ModelEventsTest, UnbindingStopsItemAddAndARebindDeliversEachMailOnce) {
    // The client keeps the folder's collection for its own watch.
    auto heldByTheClient = inbox->Items();
    std::vector<QString> seen;
    auto handler = [&seen](std::shared_ptr<Item> item) { seen.push_back(item->Subject()); };

    auto binding = ns->GetFolderFromID(inbox->EntryID())->Items()->BindItemAdd(handler);
    EXPECT_TRUE(binding.IsBound());
    deliverFromOutside(inbox, "a.1", "A");
    QTRY_COMPARE(int(seen.size()), 1);

    binding.Unbind();
    EXPECT_FALSE(binding.IsBound());
    deliverFromOutside(inbox, "b.1", "B");
    QTest::qWait(300);
    EXPECT_EQ(seen.size(), 1u);

    binding = ns->GetFolderFromID(inbox->EntryID())->Items()->BindItemAdd(handler);
    deliverFromOutside(inbox, "c.1", "C");
    QTRY_COMPARE(int(seen.size()), 2);
    QTest::qWait(300);
    EXPECT_EQ(seen, (std::vector<QString>{"A", "C"}));

    // A binding that goes out of scope unbinds too.
    { auto scoped = inbox->Items()->BindItemAdd(handler); }
    binding = {};
    deliverFromOutside(inbox, "d.1", "D");
    QTest::qWait(300);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ModelEventsTest, FolderRemovedOutsideTheModelRaisesFolderRemove) {
    auto deleted = ns->GetDefaultFolder(olFolderDeletedItems);
    int removals = 0;
    auto binding = deleted->Folders()->BindFolderRemove([&removals] { ++removals; });
    auto spam = deleted->Folders()->Add("[펠로린함]");
    auto other = deleted->Folders()->Add("[다른함]");
    QTest::qWait(100);

    fs::remove_all(dirOf(spam));  // by hand, in a file manager or a shell
    QTRY_COMPARE(removals, 1);
    fs::rename(dirOf(other), dirOf(inbox) / "[다른함]");  // moved away on disk
    QTRY_COMPARE(removals, 2);
    EXPECT_EQ(deleted->Folders()->Count(), 0);

    // Removed through the model: one event, not a second for the disk's notice.
    deleted->Folders()->Add("[세번째]")->Delete();
    QTRY_COMPARE(removals, 3);
    QTest::qWait(300);
    EXPECT_EQ(removals, 3);
}

TEST_F(ModelEventsTest, ScriptedFolderPickerAnswersPickFolder) {
    auto deleted = ns->GetDefaultFolder(olFolderDeletedItems);
    auto spam = deleted->Folders()->Add("[펠로린함]");
    services->picked = inbox;  // what the program's picker would answer
    {
        ScriptedFolderPicker script;
        script.expectFolderPath("지운 편지함/[펠로린함]");
        script.expectFolderPath("\\\\개인 폴더\\받은 편지함");
        script.expectCancel();
        script.expectFolder(deleted);
        EXPECT_EQ(ns->PickFolder(), spam);
        EXPECT_EQ(ns->PickFolder(), inbox);
        EXPECT_EQ(ns->PickFolder(), nullptr);
        EXPECT_EQ(ns->PickFolder(), deleted);
        EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("; ").toStdString();
        EXPECT_EQ(ns->PickFolder(), nullptr);  // nobody expected this one
        script.expectFolderPath("없는 폴더");
        EXPECT_EQ(ns->PickFolder(), nullptr);
        script.expectCancel();
        EXPECT_EQ(script.failures().size(), 3);
        EXPECT_EQ(script.picks(), 6);
    }
    EXPECT_EQ(ns->PickFolder(), inbox);  // the script has ended
}

TEST_F(ModelEventsTest, MeetingRequestsHaveTheirOwnClass) {
    const std::string head = "From: Kim <kim@example.com>\nSubject: 회의\nMIME-Version: 1.0\n";
    const std::string calendar = "BEGIN:VCALENDAR\nMETHOD:REQUEST\nEND:VCALENDAR\n";
    struct Case {
        const char* what;
        std::string bytes;
        int itemClass;
    } cases[] = {
        {"a bare invitation",
         head + "Content-Type: text/calendar; method=REQUEST; charset=UTF-8\n\n" + calendar, 53},
        {"method in lower case",
         head + "Content-Type: text/calendar; method=request\n\n" + calendar, 53},
        {"an invitation beside the text",
         head +
             "Content-Type: multipart/alternative; boundary=b\n\n--b\n"
             "Content-Type: text/plain\n\n회의에 초대합니다\n--b\n"
             "Content-Type: text/calendar; charset=UTF-8; method=REQUEST\n\n" +
             calendar + "--b--\n",
         53},
        {"a cancellation", head + "Content-Type: text/calendar; method=CANCEL\n\n" + calendar, 43},
        {"calendar text quoted in a plain body",
         head + "Content-Type: text/plain\n\nContent-Type: text/calendar; method=REQUEST\n", 43},
        {"a calendar file attached",
         head +
             "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nx\n"
             "--b\nContent-Type: text/calendar; name=a.ics\n\n" +
             calendar + "--b--\n",
         43},
        {"plain mail", sampleMessage("보통 메일"), 43},
    };
    for (const Case& c : cases) {
        auto item = deliver(inbox, c.bytes);
        EXPECT_EQ(item->Class(), c.itemClass) << c.what;
        EXPECT_FALSE(item->Subject().isNull()) << c.what;
    }
}

// A mail larger than the model reads whole is searched for the calendar type
// a chunk at a time, and parsed from its file only when it names the type:
// an invitation is found behind a large attachment and wherever the chunks
// cut the type's name; a large mail without one is an ordinary mail. The cap
// makes a whole read fail here instead of exhausting the machine.
TEST_F(ModelEventsTest, MeetingRequestsInLargeMailsAreFoundInTheirFiles) {
    const auto head = [](const std::string& subject) {
        return "From: Kim <kim@example.com>\nSubject: " + subject +
               "\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
               "--b\nContent-Type: text/plain\n\n";
    };
    const std::string attachment =
        "\n--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n";
    const std::string calendar = "BEGIN:VCALENDAR\nMETHOD:REQUEST\nEND:VCALENDAR\n";
    const std::string invitation =
        "\n--b\nContent-Type: text/calendar; method=REQUEST\n\n" + calendar;
    // The type's name from six bytes before the end of the first chunk read.
    const std::string before = "\n--b\nContent-Type: ";
    std::string text((std::size_t(1) << 20) - 6 - head("across").size() - before.size(), 'x');
    for (std::size_t at = 70; at < text.size(); at += 71) text[at] = '\n';
    struct Case {
        std::string subject, start, end;
        int itemClass;
    } cases[] = {
        {"behind", head("behind") + "text\n" + attachment, invitation + "--b--\n", 53},
        {"across",
         head("across") + text + before + "text/calendar; method=REQUEST\n\n" + calendar +
             attachment,
         "--b--\n", 53},
        {"attached", head("attached") + "text\n" + attachment,
         "\n--b\nContent-Type: text/calendar; name=a.ics\n\n" + calendar + "--b--\n", 43},
        {"none", head("none") + "text\n" + attachment, "\n--b--\n", 43},
    };
    const fs::path dir = dirOf(inbox);
    for (const Case& c : cases)
        ASSERT_TRUE(testsupport::writeBigMail(dir / "tmp" / c.subject, c.start,
                                              std::uintmax_t(64) << 20,
                                              testsupport::BigPartLines::Base64, c.end));
    for (const Case& c : cases) fs::rename(dir / "tmp" / c.subject, dir / "new" / c.subject);
    testsupport::MemoryCap cap(std::size_t(32) << 20);
    std::map<QString, int> classes;
    auto items = inbox->Items();
    for (int n = 1; n <= items->Count(); ++n)
        classes[items->Item(n)->Subject()] = items->Item(n)->Class();
    for (const Case& c : cases)
        EXPECT_EQ(classes[QString::fromStdString(c.subject)], c.itemClass) << c.subject;
}

}  // namespace

// Startup is raised on the event loop; a client told to quit before then
// (a signal, a window closed at once) has already disconnected its add-ins,
// which must not start up after that.
TEST_F(ModelEventsTest, StartupIsRaisedOnceAndNotAfterQuit) {
    QSignalSpy startup(app.get(), &Application::Startup);
    app->startup();
    EXPECT_EQ(startup.count(), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(startup.count(), 1);

    auto other = Application::create(temp.path() / "mail");
    QSignalSpy otherStartup(other.get(), &Application::Startup);
    QSignalSpy otherQuit(other.get(), &Application::Quit);
    other->startup();
    other->quit();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(otherQuit.count(), 1);
    EXPECT_EQ(otherStartup.count(), 0);
}
