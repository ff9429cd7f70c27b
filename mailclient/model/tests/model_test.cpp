/*
 * Each test starts from the fixture's fresh profile and inbox, puts mail into it with deliver(),
 * which writes through the profile and looks the item up by its EntryID, and then works only
 * through the model's objects. Results are checked against the model's answers and against the
 * files and profile on disk. Events are raised later on the event loop, so tests wait on a
 * QSignalSpy or call QTest::qWait before counting. A second Application created on the same mail
 * directory reads what the first one saved, which is how the persistence tests work. Failures are
 * checked as caught vb::Error values, by number or by Korean description.
 */
#include "mailclient/model/application.h"
#include "mailclient/model/attachments.h"
#include "mailclient/model/command_bars.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mail_item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/model_services.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/profile.h"
#include "mailclient/model/store/vcard.h"
#include "mailclient/model/user_properties.h"
#include "model_fixture.h"
#include "platform/core/paths.h"
#include "platform/testing/memory_cap.h"
#include "platform/testing/small_file_system.h"
#include "test_profile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <fstream>

using namespace mailclient::model;
using namespace mailclient::testing;
namespace store = mailclient::store;

TEST_F(ModelTest, FoldersHaveStableIdentityParentsAndIds) {
    EXPECT_EQ(inbox->Name(), "받은 편지함");
    EXPECT_EQ(inbox->DefaultItemType(), 0);
    // EXPECT_EQ compares the shared pointers, so GetFolderFromID has to return the same folder
    // object the namespace already handed out, not a new one for the same folder.
    EXPECT_EQ(ns->GetFolderFromID(inbox->EntryID()), inbox);  // the same object
    auto top = std::dynamic_pointer_cast<MAPIFolder>(inbox->Parent());
    ASSERT_TRUE(top);
    // The chain goes inbox, then the store's top folder, then the namespace itself, whose Class is
    // olNamespace, so walking up by Parent ends at the namespace.
    EXPECT_EQ(top->Parent()->Class(), olNamespace);
    EXPECT_EQ(ns->Folders()->Count(), 1);
    EXPECT_EQ(ns->Folders()->Item(1), top);
    EXPECT_EQ(top->Folders()->Item("지운 편지함"), ns->GetDefaultFolder(olFolderDeletedItems));
    EXPECT_EQ(ns->GetDefaultFolder(olFolderContacts)->DefaultItemType(), 2);
    EXPECT_LE(inbox->EntryID().size(), 96);
    // toUpper must leave the EntryID unchanged, so the model hands out IDs that are already in
    // upper case.
    EXPECT_EQ(inbox->EntryID(), inbox->EntryID().toUpper());
    // The path begins with two backslashes and then the store's top folder name, with one
    // backslash before each folder below it.
    EXPECT_EQ(inbox->FolderPath(), "\\\\개인 폴더\\받은 편지함");
    EXPECT_EQ(app->Version().left(2), "10");

    // Unknown EntryIDs, names and indexes raise errors the caller can catch.
    EXPECT_NE(errorNumber([&] { ns->GetFolderFromID("00FF"); }), 0);
    // An empty EntryID raises an error just as an unknown one does.
    EXPECT_NE(errorNumber([&] { ns->GetFolderFromID(""); }), 0);
    EXPECT_NE(errorNumber([&] { top->Folders()->Item("없음"); }), 0);
    EXPECT_NE(errorNumber([&] { top->Folders()->Item(99); }), 0);
    EXPECT_NE(errorNumber([&] { ns->GetDefaultFolder(42); }), 0);
}

TEST_F(ModelTest, FoldersAddRemoveAndFolderRemove) {
    auto deleted = ns->GetDefaultFolder(olFolderDeletedItems);
    auto watched = deleted->Folders();
    QSignalSpy removed(watched.get(), &Folders::FolderRemove);
    // Whatever the second argument asks for, the new folder's DefaultItemType is 0, the same as
    // the inbox's on the next line.
    auto spam = watched->Add("[펠로린함]", 6);
    EXPECT_EQ(spam->DefaultItemType(), 0);
    EXPECT_EQ(std::dynamic_pointer_cast<MAPIFolder>(spam->Parent()), deleted);
    // A second folder with a name already taken in the same collection is refused with an error.
    EXPECT_NE(errorNumber([&] { watched->Add("[펠로린함]", 6); }), 0);
    QString id = spam->EntryID();
    EXPECT_EQ(ns->GetFolderFromID(id), spam);
    // Indexes are 1-based, so Remove(1) removes the only folder and leaves the count at 0.
    watched->Remove(1);
    EXPECT_EQ(watched->Count(), 0);
    EXPECT_NE(errorNumber([&] { ns->GetFolderFromID(id); }), 0);
    // Removal takes effect at once for Count and GetFolderFromID, but FolderRemove is only posted;
    // wait spins the event loop for up to two seconds.
    EXPECT_EQ(removed.count(), 0);  // raised later, on the event loop
    EXPECT_TRUE(removed.wait(2000));
    EXPECT_EQ(removed.count(), 1);

    // Moving a folder away from Deleted Items removes it from that collection too.
    auto other = watched->Add("다른함");
    // MoveTo counts as a removal for the collection the folder leaves, so the same spy fires a
    // second time.
    other->MoveTo(inbox);
    EXPECT_TRUE(removed.wait(2000));
    // After the move the folder is found by name under its new parent, and it is still the same
    // object.
    EXPECT_EQ(inbox->Folders()->Item("다른함"), other);
}

TEST_F(ModelTest, RestrictFiltersByReadStateAndMileage) {
    struct Mail {
        bool unread;
        const char* mileage;
    } mails[] = {{true, ""}, {true, "PL"}, {false, ""}, {false, "PL"}, {true, "pl"}};
    for (const Mail& m : mails)
        deliver(inbox, sampleMessage("m"), !m.unread)->setMileage(m.mileage);
    struct Case {
        const char* filter;
        int count;
    } cases[] = {
        {"[UnRead]=true", 3},
        {"[Unread]=true", 3},
        {"[UNREAD] = True", 3},
        {"[UnRead]=false", 2},
        {"[Mileage]<>\"PL\"", 3},
        {"[mileage]=\"PL\"", 2},
        {"[Mileage]<>\"PL\" And [UnRead]=true", 2},
        {"[UnRead]=true and [Mileage]<>'PL'", 2},
    };
    auto items = inbox->Items();
    EXPECT_EQ(items->Count(), 5);
    // Field names and And/and match in any letter case, but values compare exactly. Mail 5's "pl"
    // is not "PL", so [Mileage]<>"PL" counts mails 1, 3 and 5, and adding UnRead=true leaves mails
    // 1 and 5.
    for (const Case& c : cases) EXPECT_EQ(items->Restrict(c.filter)->Count(), c.count) << c.filter;
    // Refused filters are: an unknown field, a greater-than test, Or, an unquoted value, a field
    // without brackets and an empty filter. Each one raises rather than returning an empty
    // listing.
    for (const char* bad : {"[Subject]=\"x\"", "[UnRead]>1", "[Mileage]<>\"PL\" Or [UnRead]=true",
                            "[Mileage]<>PL", "UnRead=true", ""}) {
        try {
            items->Restrict(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const vb::Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("해석할 수 없습니다"))) << bad;
        }
    }
    // The restriction follows changes made through the model.
    auto unchecked = items->Restrict("[Mileage]<>\"PL\" And [UnRead]=true");
    // The restriction starts with mails 1 and 5. Setting "PL" on its last item takes it out at
    // once, without calling Restrict again, which leaves a count of 1.
    unchecked->Item(unchecked->Count())->setMileage("PL");
    EXPECT_EQ(unchecked->Count(), 1);
}

TEST_F(ModelTest, MailRenamedIntoNewByAnotherProcessRaisesOneItemAdd) {
    auto items = inbox->Items();
    QSignalSpy added(items.get(), &Items::ItemAdd);
    std::filesystem::path dir = app->session().profile().folder(inbox->entryId()).dir;
    std::ofstream(dir / "tmp" / "outside.1", std::ios::binary) << sampleMessage("바깥에서");
    std::string command = "mv '" + (dir / "tmp" / "outside.1").string() + "' '" +
                          (dir / "new" / "outside.1").string() + "'";
    // The rename is done by a separate mv process, so the model sees it only through its watch on
    // the folder, not through its own call.
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(added.wait(3000));
    // A reader that marks it read moves it to cur/: still the same message.
    std::filesystem::rename(dir / "new" / "outside.1", dir / "cur" / "outside.1:2,S");
    QTest::qWait(300);
    // Moving the file from new/ to cur/ did not raise a second ItemAdd, even after 300 ms on the
    // event loop.
    ASSERT_EQ(added.count(), 1);
    auto item = added.at(0).at(0).value<std::shared_ptr<Item>>();
    EXPECT_EQ(item->Class(), olMail);
    EXPECT_EQ(item->Subject(), "바깥에서");
    // The read state comes from the S flag in the renamed file's name.
    EXPECT_FALSE(item->UnRead());
    EXPECT_EQ(items->Count(), 1);
}

TEST_F(ModelTest, MoveRaisesItemAddAndKeepsTheItemAndItsMarks) {
    auto deleted = ns->GetDefaultFolder(olFolderDeletedItems);
    auto targetItems = deleted->Items();
    QSignalSpy added(targetItems.get(), &Items::ItemAdd);
    auto item = deliver(inbox, mailclient::testing::messageWithAttachments());
    std::string before =
        store::maildir::readFile(app->session().profile().message(item->entryId()).path);
    item->setMileage("PL");
    item->UserProperties()->Add("PelorinFilter", olText)->setValue("친구목록");
    // Move returns the same object it was called on, now parented under Deleted Items, not a copy.
    auto moved = item->Move(deleted);
    EXPECT_EQ(moved, item);
    EXPECT_EQ(moved->Parent(), deleted);
    ASSERT_TRUE(added.wait(2000));
    // The extra wait gives a duplicate ItemAdd time to arrive, so the count of 1 below means the
    // move was announced exactly once.
    QTest::qWait(100);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).value<std::shared_ptr<Item>>(), item);
    // The file's bytes are unchanged by the move, and the mileage and user property set before it
    // are kept. Find matches the property name in any letter case.
    EXPECT_EQ(store::maildir::readFile(app->session().profile().message(item->entryId()).path),
              before);
    EXPECT_EQ(moved->Mileage(), "PL");
    EXPECT_EQ(moved->UserProperties()->Find("pelorinfilter")->Value().toString(), "친구목록");
    EXPECT_EQ(inbox->Items()->Count(), 0);
}

TEST_F(ModelTest, ProcessingAMailSurvivesAReopenedProfile) {
    auto item = deliver(inbox, mailclient::testing::messageWithAttachments());
    QString id = item->EntryID();
    EXPECT_EQ(item->Attachments()->Count(), 2);
    EXPECT_EQ(item->Attachments()->Item(1)->FileName(), "one.bin");
    EXPECT_EQ(item->Attachments()->Item(1)->Size(), 10);
    QString html = item->HTMLBody();
    item->setHTMLBody(html.replace(".jpg", "..jpg").replace(".gif", "..gif"));
    // Deleting runs from the last index down so that the indexes still to be visited stay valid
    // while the collection shrinks.
    for (int i = item->Attachments()->Count(); i >= 1; --i) item->Attachments()->Item(i)->Delete();
    auto change = item->UserProperties()->Find("PelorinChange");
    // Find returns a null pointer, not an error, for a property the mail does not have.
    EXPECT_FALSE(change);
    item->UserProperties()->Add("PelorinChange", olNumber)->setValue(2);
    item->setUnRead(false);
    item->Save();

    // A new Application on the same directory has no cached objects from the first one, so
    // everything checked below comes from what Save wrote.
    auto reopened = Application::create(temp.path() / "mail");
    auto again = reopened->GetNamespace("MAPI")->GetItemFromID(id);
    EXPECT_EQ(again->Attachments()->Count(), 0);
    EXPECT_TRUE(again->HTMLBody().contains("..jpg"));
    EXPECT_TRUE(again->HTMLBody().contains("..gif"));
    EXPECT_EQ(again->Body(), "plain text");
    EXPECT_EQ(again->UserProperties()->Find("PelorinChange")->Value().toDouble(), 2.0);
    EXPECT_FALSE(again->UnRead());
    EXPECT_EQ(again->SenderName(), "Kim");
    // Size is the length of the mail's file on disk, as the profile records its path.
    EXPECT_EQ(again->Size(), int32_t(std::filesystem::file_size(
                                 reopened->session().profile().message(id.toStdString()).path)));

    // Keeping the original as an attachment: SaveAs, attach, display name.
    auto copy = temp.path() / "SpamMail.msg";
    again->SaveAs(QString::fromStdString(copy.string()), olMSG);
    // The file written by SaveAs is attached by value. The display name set next is kept apart
    // from FileName, which stays the file's own name.
    auto attachment = again->Attachments()->Add(QString::fromStdString(copy.string()), olByValue);
    attachment->setDisplayName("스팸메일원본(주의하세요)");
    again->setBody(again->Body() + " ");
    again->Save();
    auto third = Application::create(temp.path() / "mail")->GetNamespace("MAPI")->GetItemFromID(id);
    ASSERT_EQ(third->Attachments()->Count(), 1);
    EXPECT_EQ(third->Attachments()->Item(1)->DisplayName(), "스팸메일원본(주의하세요)");
    EXPECT_EQ(third->Attachments()->Item(1)->FileName(), "SpamMail.msg");
    // After the plain body is set and the mail saved, the reopened mail has no HTML body.
    EXPECT_EQ(third->HTMLBody(), "");
}

// A mail is written back whole whatever bytes it holds: a NUL byte in an
// attachment that travels without a transfer encoding ended the saved file.
TEST_F(ModelTest, AChangedMailKeepsEveryByteAfterANul) {
    // The explicit length of 18 keeps both inner NULs and the literal's closing NUL, since
    // 4+1+3+1+3+2+3 is 17 plus one. Built from a char* alone, the string would stop after "part".
    const std::string binary("part\0one\0two\r\nend", 18);
    auto item = deliver(inbox,
                        "From: Kim <kim@example.com>\nSubject: first\nMIME-Version: 1.0\n"
                        "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: "
                        "text/plain\n\ntext\n--b\nContent-Type: application/octet-stream; "
                        "name=a.bin\nContent-Transfer-Encoding: binary\n\n" +
                            binary + "\n--b--\n");
    item->setSubject("changed");
    // Before Save, Size already reports the length of the changed message as serialized from its
    // MIME tree.
    EXPECT_EQ(item->Size(), int32_t(static_cast<MailItem&>(*item).mime().serialize().size()));
    item->Save();
    auto again = Application::create(temp.path() / "mail")
                     ->GetNamespace("MAPI")
                     ->GetItemFromID(item->EntryID());
    EXPECT_EQ(again->Subject(), "changed");
    ASSERT_EQ(again->Attachments()->Count(), 1);
    // The attachment still holds all 18 bytes after the save and reopen, so nothing after a NUL
    // was lost.
    EXPECT_EQ(again->Attachments()->Item(1)->Size(), int32_t(binary.size()));
}

// A mail whose header never ends (a sparse file of gigabytes without an
// empty line) reads as its header lines within the limit with an empty body;
// a change to it is refused rather than written over the whole file. The cap
// makes a whole read fail here instead of exhausting the machine.
TEST_F(ModelTest, AMailWhoseHeaderNeverEndsReadsAsItsHeaderAndIsNeverSavedOver) {
    auto item = deliver(inbox, "Subject: first\n\nbody\n");
    const auto path = app->session().profile().message(item->EntryID().toStdString()).path;
    // The file is cut to a header with no empty line, and resize_file then extends it to 6 GiB.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "From: Kim <kim@example.com>\nSubject: endless\nContent-Type: multipart/mixed; "
           "boundary=b\n";
    constexpr uintmax_t kSize = uintmax_t(6) << 30;
    std::filesystem::resize_file(path, kSize);
    // With the cap at 256 MiB, any attempt to read the 6 GiB file whole fails instead of
    // succeeding.
    testsupport::MemoryCap cap(std::size_t(256) << 20);
    EXPECT_EQ(item->Subject(), "endless");
    EXPECT_EQ(item->SenderEmailAddress(), "kim@example.com");
    EXPECT_EQ(item->Body(), "");
    EXPECT_EQ(item->HTMLBody(), "");
    EXPECT_EQ(item->Attachments()->Count(), 0);
    item->setSubject("changed");
    // Save refuses with vb::Error, and the file size is unchanged, so nothing was written over it.
    EXPECT_THROW(item->Save(), vb::Error);
    EXPECT_EQ(std::filesystem::file_size(path), kSize);
}

TEST_F(ModelTest, ContactsAndLateBoundMembers) {
    auto contacts = ns->GetDefaultFolder(olFolderContacts);
    store::Contact card{"홍길동", {"hong@example.com", "gd@example.org", "third@example.net"}};
    // A vCard delivered to the Contacts folder becomes a contact item, and Email1 to Email3 follow
    // the order of the addresses in the card.
    auto contact = deliver(contacts, store::writeVCard(card), true);
    EXPECT_EQ(contact->Class(), olContact);
    EXPECT_EQ(contact->FullName(), "홍길동");
    EXPECT_EQ(contact->Email1Address(), "hong@example.com");
    EXPECT_EQ(contact->Email3Address(), "third@example.net");
    // Mail-only members raise kNotSupported on a contact, and contact-only members raise it on a
    // mail, while Mileage works on both.
    EXPECT_EQ(errorNumber([&] { contact->SenderName(); }), kNotSupported);
    EXPECT_EQ(errorNumber([&] { contact->HTMLBody(); }), kNotSupported);
    EXPECT_EQ(contact->Mileage(), "");  // every item has a Mileage
    auto mail = deliver(inbox, sampleMessage("x"));
    EXPECT_EQ(errorNumber([&] { mail->Email1Address(); }), kNotSupported);
    EXPECT_EQ(mail->ReceivedTime().toSecsSinceEpoch(), 1772499600);  // Received: 10:00 +0900
    EXPECT_EQ(mail->Importance(), 1);
    EXPECT_FALSE(mail->ReadReceiptRequested());
    mail->Delete();
    // After Delete, any member of the old item raises an error.
    EXPECT_NE(errorNumber([&] { mail->Subject(); }), 0);
}

TEST_F(ModelTest, ExplorersCommandBarsAndButtons) {
    QSignalSpy newExplorer(app->Explorers().get(), &Explorers::NewExplorer);
    auto first = app->Explorers()->Add(inbox);
    QSignalSpy activated(first.get(), &Explorer::ActivateEvent);
    first->Activate();
    EXPECT_EQ(app->ActiveExplorer(), first);
    // ActivateEvent is delivered on the event loop, while ActiveExplorer changes at once.
    EXPECT_TRUE(activated.wait(1000));
    EXPECT_EQ(newExplorer.count(), 1);

    auto bar = first->CommandBars()->Add("Pelorin", msoBarTop, false, true);
    auto button = bar->Controls()->Add(msoControlButton, 1, {}, 0, true);
    button->setCaption("펠로린");
    button->setStyle(msoButtonIconAndCaption);
    // PasteFace takes the picture from services->clipboardPicture(). A null QVariant there raises
    // an error, and once the test sets a value the call succeeds.
    EXPECT_NE(errorNumber([&] { button->PasteFace(); }), 0);  // nothing on the clipboard
    services->picture = QVariant(QStringLiteral("picture"));
    button->PasteFace();
    EXPECT_EQ(button->face().toString(), "picture");
    QSignalSpy clicked(button.get(), &CommandBarButton::Click);
    button->Execute();
    EXPECT_EQ(clicked.count(), 1);
    button->setVisible(false);
    // A hidden button's Execute raises no Click, so the count stays at 1.
    button->Execute();
    EXPECT_EQ(clicked.count(), 1);

    // The item selection comes from the window; closing drops temporary bars.
    auto mail = deliver(inbox, sampleMessage("selected"));
    first->setSelection({mail});
    EXPECT_EQ(first->Selection()->Item(1)->Subject(), "selected");
    auto second = app->Explorers()->Add(inbox);
    second->Activate();
    QSignalSpy closed(second.get(), &Explorer::CloseEvent);
    // Closing the active explorer raises CloseEvent once and makes the remaining explorer active
    // again.
    second->Close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(app->Explorers()->Count(), 1);
    EXPECT_EQ(app->ActiveExplorer(), first);
    auto kept = first->CommandBars();
    first->Close();
    // The collection taken before Close is emptied by it, and the button on the dropped bar
    // reports itself deleted.
    EXPECT_EQ(kept->Count(), 0);
    EXPECT_TRUE(button->isDeleted());
    EXPECT_FALSE(app->ActiveExplorer());

    services->picked = inbox;
    EXPECT_EQ(ns->PickFolder(), inbox);
    // picked is a weak pointer, so after reset PickFolder gets nothing from the services and
    // returns null.
    services->picked.reset();
    EXPECT_FALSE(ns->PickFolder());
}

// The add-in shows descriptions after its own Korean text: they are Korean
// too, with no English sentence from the store behind them.
TEST_F(ModelTest, ErrorDescriptionsAreInKorean) {
    auto top = std::dynamic_pointer_cast<MAPIFolder>(inbox->Parent());
    auto sub = inbox->Folders()->Add("하위");
    auto mail = deliver(inbox, sampleMessage("지울 메일"));
    mail->Delete();
    // Each call below is expected to raise, and its description is checked by the two expressions
    // that follow.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"unknown folder", [&] { ns->GetFolderFromID("00FF"); }},
        {"unknown item", [&] { ns->GetItemFromID("00FF"); }},
        {"folder by name", [&] { top->Folders()->Item("없음"); }},
        {"index", [&] { top->Folders()->Item(99); }},
        {"folder exists", [&] { inbox->Folders()->Add("하위"); }},
        {"bad folder name", [&] { inbox->Folders()->Add("a/b"); }},
        {"move into itself", [&] { inbox->MoveTo(sub); }},
        {"store's top folder", [&] { top->Delete(); }},
        {"deleted mail", [&] { mail->Subject(); }},
        {"member a contact lacks", [&] { mail->Email1Address(); }},
        {"restrict", [&] { inbox->Items()->Restrict("[Subject]=\"x\""); }},
        {"default folder", [&] { ns->GetDefaultFolder(42); }},
    };
    // Two Latin words of three or more letters side by side count as an English sentence, while a
    // single Latin word such as a folder name does not match.
    const QRegularExpression englishWords("[A-Za-z]{3,} [A-Za-z]{3,}");
    // This range covers the precomposed Hangul syllables, so every description has to contain at
    // least one Korean syllable.
    const QRegularExpression hangul("[\\x{AC00}-\\x{D7A3}]");
    for (const auto& [what, call] : calls) {
        try {
            call();
            ADD_FAILURE() << what << ": no error";
        } catch (const vb::Error& e) {
            EXPECT_TRUE(e.description().contains(hangul))
                << what << ": " << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(englishWords))
                << what << ": " << e.description().toStdString();
        }
    }
}

// A disk that is full is named as the cause of a failing write, whether the
// profile database or a mail file met it (a small tmpfs, so root only).
TEST_F(ModelTest, AFullDiskIsNamedAsTheCauseOfAFailingWrite) {
    testsupport::SmallFileSystem disk(QStringLiteral("2m"));
    // Mounting the 2 MB tmpfs needs root, so the test is skipped rather than failed where it
    // cannot mount.
    if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    const std::filesystem::path small = disk.path().toStdString();
    store::createDefaultProfile(small / "mail", store::kDefaultStoreName);
    auto onSmall = Application::create(small / "mail");
    auto smallNs = onSmall->GetNamespace("MAPI");
    auto smallInbox = smallNs->GetDefaultFolder(olFolderInbox);
    auto info = onSmall->session().profile().addMessage(smallInbox->entryId(),
                                                        sampleMessage("가득 찬 디스크"), false);
    auto mail = smallNs->GetItemFromID(QString::fromStdString(info.entryId));
    // The mail is read while the disk still has room, so the checks below meet only the writes.
    mail->Subject();
    // fillUp has to write something into the filler file, leaving the disk with too little room
    // for either write below.
    ASSERT_GT(testsupport::fillUp(disk.path() + QStringLiteral("/filler")), 0);
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"the database", [&] { mail->setMileage("PL"); }},
        {"a mail file",
         [&] {
             // 8192 Hangul syllables take three bytes each in UTF-8, which is 24576 bytes, far
             // more than the filled disk has left.
             mail->setSubject(QString(8192, QChar(u'가')));
             mail->Save();
         }},
    };
    for (const auto& [what, write] : writes) {
        try {
            write();
            ADD_FAILURE() << what << ": no error";
        } catch (const vb::Error& e) {
            // Both the database write and the mail file write have to report this exact sentence,
            // not a generic error.
            EXPECT_EQ(e.description().toStdString(), "디스크 공간이 부족합니다.") << what;
        }
    }
}

// An attachment saved where no byte can be written fails, however small it
// is, and its save is not told as done.
TEST_F(ModelTest, AnAttachmentSavedWhereTheDiskIsFullFails) {
    auto item = deliver(inbox, mailclient::testing::messageWithAttachments());
    try {
        // Any write to /dev/full fails with no space left, so even a small attachment cannot be
        // saved there.
        item->Attachments()->Item(1)->SaveAsFile(QStringLiteral("/dev/full"));
        ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("첨부 파일을 저장할 수 없습니다: /dev/full"));
    }
}

// A user property is added once per name whatever its letter case; adding to
// a mail that is gone fails as not found, and nothing is written either way.
TEST_F(ModelTest, UserPropertyAddRefusesATakenNameAndAMailThatIsGone) {
    auto item = deliver(inbox, mailclient::testing::messageWithAttachments());
    auto properties = item->UserProperties();
    properties->Add("PelorinFilter", olText)->setValue("first");
    // Returns 0 when Add succeeds, and otherwise the number of the vb::Error it raised.
    auto errorOf = [&](const QString& name) -> int32_t {
        try {
            properties->Add(name, olText);
        } catch (const vb::Error& e) {
            return e.number();
        }
        return 0;
    };
    // The name differs from the existing one only in letter case, so it is refused, and the first
    // value stays.
    EXPECT_EQ(errorOf("pelorinfilter"), kOperationFailed);
    EXPECT_EQ(properties->Count(), 1);
    EXPECT_EQ(properties->Find("PelorinFilter")->Value().toString(), "first");
    const std::string id = item->entryId();
    item->Delete();
    // Once the mail is deleted, Add raises kNotFound, and the profile holds no user properties for
    // its old ID.
    EXPECT_EQ(errorOf("PelorinComment"), kNotFound);
    EXPECT_TRUE(app->session().profile().userProperties(id).empty());
}
