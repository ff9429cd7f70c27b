// The mailbox store against hand-made folders, index files and message files.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "PelorinLibrary/imap/folder_store.h"
#include "PelorinLibrary/imap/mail_store.h"
#include "PelorinLibrary/imap/store_files.h"
#include "PelorinLibrary/imap/tests/imap_test_support.h"
#include "platform/testing/memory_cap.h"

using namespace imap_test;
using pelorin::FolderStore;
using pelorin::MailStore;

namespace {

std::string record(const char* uid, const char* name, char flags) {
    return std::string(uid) + name + std::string(1, flags);
}

std::vector<std::string> folderFiles(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(dir)) names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(MailStore, FirstMessageOfANewFolder) {
    TempDir dir;
    fs::create_directory(dir.path() / "New");
    writeFile(dir.path() / "source", "Subject: hi\r\n\r\nbody\r\n");
    InitImapServer(0, dir.root().c_str());
    EXPECT_EQ(SaveTempFileToImap("New", (dir.path() / "source").c_str(), 1, 0, 1, 0, 0, 0), 1);
    EXPECT_EQ(readFile(dir.path() / "New" / "mail.vsm"),
              "000001" + record("000001", "mesg00000001.msg", 0x28));
    EXPECT_EQ(readFile(dir.path() / "New" / "mesg00000001.msg"), "Subject: hi\r\n\r\nbody\r\n");
    // "mesgnum.vsm" keeps the highest number handed out.
    EXPECT_EQ(folderFiles(dir.path() / "New"),
              (std::vector<std::string>{"mail.vsm", "mesg00000001.msg", "mesgnum.vsm"}));
    EXPECT_EQ(readFile(dir.path() / "New" / "mesgnum.vsm"), "00000001");

    // Into a folder that does not exist: 1, and nothing is made.
    EXPECT_EQ(SaveTempFileToImap("Missing", (dir.path() / "source").c_str(), 0, 0, 0, 0, 0, 0), 1);
    EXPECT_FALSE(fs::exists(dir.path() / "Missing"));
}

TEST(MailStore, GapsAreNotReused) {
    TempDir dir;
    fs::create_directory(dir.path() / "Box");
    writeFile(dir.path() / "source", "Subject: x\r\n\r\n");
    InitImapServer(0, dir.root().c_str());
    for (int i = 0; i < 3; ++i)
        SaveTempFileToImap("Box", (dir.path() / "source").c_str(), 0, 0, 0, 0, 0, 0);
    fs::remove(dir.path() / "Box" / "mesg00000002.msg");
    SaveTempFileToImap("Box", (dir.path() / "source").c_str(), 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(fs::exists(dir.path() / "Box" / "mesg00000004.msg"));
    // The stale record of message 2 went at that load; the new one has UID 4.
    EXPECT_EQ(readFile(dir.path() / "Box" / "mail.vsm"),
              "000004" + record("000001", "mesg00000001.msg", 0) +
                  record("000003", "mesg00000003.msg", 0) +
                  record("000004", "mesg00000004.msg", 0x01));
}

TEST(MailStore, LoadReconcilesAHandMadeIndex) {
    TempDir dir;
    const fs::path box = dir.path() / "Box";
    fs::create_directory(box);
    writeFile(box / "mesg00000001.msg", "Subject: kept\r\n\r\n");
    writeFile(box / "mesg00000009.msg", "Subject: copied by hand\r\n\r\n");
    writeFile(box / "mesg00000003.msg.part", "not a message file name");
    fs::create_directory(box / "mesg00000005.msg");  // a directory, not a message
    writeFile(box / "mail.vsm", "000007" + record("000005", "mesg00000001.msg", 0x28) +
                                    record("000007", "mesg00000002.msg", 0x20) +  // file gone
                                    std::string(23, '0'));                        // erased
    MailStore store(dir.root());
    store.Load("Box");
    ASSERT_EQ(store.Count(), 2);
    const pelorin::MessageEntry* first = store.EntryAt(1);
    EXPECT_EQ(first->uid, 5);
    EXPECT_EQ(first->sequence, 1);
    EXPECT_TRUE(first->flags.seen && first->flags.flagged);
    EXPECT_FALSE(first->flags.answered || first->flags.deleted || first->flags.recent);
    const pelorin::MessageEntry* copied = store.EntryAt(2);
    EXPECT_EQ(copied->uid, 8);
    EXPECT_EQ(copied->sequence, 2);
    EXPECT_EQ(copied->fileName, "mesg00000009.msg");
    EXPECT_EQ(copied->flags.ToByte(), 0x01);
    EXPECT_EQ(store.EntryAt(3), nullptr);
    EXPECT_EQ(readFile(box / "mail.vsm"), "000008" + record("000005", "mesg00000001.msg", 0x28) +
                                              record("000008", "mesg00000009.msg", 0x01));
    int32_t firstUnseen = -1;
    EXPECT_EQ(store.Unseen(&firstUnseen), 1);
    EXPECT_EQ(firstUnseen, 8);

    // A flag change rewrites its record in place; a deletion erases it.
    store.EntryAt(2)->flags.answered = true;
    store.UpdateRecord(*store.EntryAt(2));
    EXPECT_TRUE(store.DeleteMessage(1));
    EXPECT_EQ(readFile(box / "mail.vsm"),
              "000008" + std::string(23, '0') + record("000008", "mesg00000009.msg", 0x11));
    // The next message file follows the highest number, also the directory's.
    writeFile(dir.path() / "source", "Subject: new\r\n\r\n");
    EXPECT_TRUE(store.AddMessage("Box", (dir.path() / "source").string(), {}));
    EXPECT_TRUE(fs::exists(box / "mesg00000010.msg"));
    // No temporary file is left behind by the rewrites.
    EXPECT_EQ(folderFiles(box),
              (std::vector<std::string>{"mail.vsm", "mesg00000003.msg.part", "mesg00000005.msg",
                                        "mesg00000009.msg", "mesg00000010.msg", "mesgnum.vsm"}));
}

TEST(MailStore, MissingIndexStartsAtZero) {
    TempDir dir;
    fs::create_directory(dir.path() / "Box");
    MailStore store(dir.root());
    store.Load("Box");
    EXPECT_EQ(readFile(dir.path() / "Box" / "mail.vsm"), "000000");
    store.Load("Nowhere");
    EXPECT_EQ(store.Count(), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "Nowhere"));
}

// A record naming its file in another letter case keeps its UID and flags
// and takes the file's own spelling, so the message can be read.
TEST(MailStore, ARecordInAnotherLetterCaseNamesTheFile) {
    TempDir dir;
    fs::create_directory(dir.path() / "Box");
    writeFile(dir.path() / "Box" / "mesg00000001.msg", "Subject: s\r\n\r\nbody\r\n");
    writeFile(dir.path() / "Box" / "mail.vsm",
              "000007" + record("000007", "MESG00000001.MSG", 0x20));
    MailStore store(dir.root());
    store.Load("Box");
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.EntryAt(1)->uid, 7);
    EXPECT_EQ(store.EntryAt(1)->fileName, "mesg00000001.msg");
    EXPECT_EQ(store.MessageSize(*store.EntryAt(1)), 20);
}

TEST(FolderStore, SubscriptionMarkerAndInbox) {
    TempDir dir;
    FolderStore folders(dir.root());
    const struct {
        const char* name;
        const char* marker;  // nullptr: no folder.vsm
        bool subscribed;
    } cases[] = {
        {"none", nullptr, false}, {"one", "\x01", true},  {"three", "\x03", true},
        {"zero", "\0", false},    {"two", "\x02", false},
    };
    for (const auto& c : cases) {
        fs::create_directory(dir.path() / c.name);
        if (c.marker) writeFile(dir.path() / c.name / "folder.vsm", std::string(c.marker, 1));
        EXPECT_EQ(folders.IsSubscribed(c.name), c.subscribed) << c.name;
    }
    EXPECT_TRUE(folders.Create("made"));
    EXPECT_EQ(readFile(dir.path() / "made" / "folder.vsm"), "\x03");
    EXPECT_TRUE(folders.SetSubscribed("made", false));
    EXPECT_EQ(readFile(dir.path() / "made" / "folder.vsm"), "\x02");
    EXPECT_FALSE(folders.SetSubscribed("absent", true));
    EXPECT_FALSE(fs::exists(dir.path() / "absent"));

    fs::create_directory(dir.path() / "INBOX");
    for (const char* name : {"INBOX", "inbox", "InBox"}) EXPECT_FALSE(folders.Delete(name));
    EXPECT_TRUE(fs::exists(dir.path() / "INBOX"));
    fs::create_directories(dir.path() / "made" / "deep" / "deeper");
    writeFile(dir.path() / "made" / "deep" / "mesg00000001.msg", "x");
    EXPECT_TRUE(folders.Delete("made"));
    EXPECT_FALSE(fs::exists(dir.path() / "made"));
}

// Two sessions on one folder: while one updates flags, the other erases a
// record in place and then rewrites the index without it. Each update must
// still land on its own message's record, wherever that record now is.
TEST(MailStore, FlagUpdatesFollowRecordsMovedByAnotherSession) {
    TempDir dir;
    const fs::path box = dir.path() / "Box";
    fs::create_directory(box);
    for (const char* name : {"mesg00000001.msg", "mesg00000002.msg", "mesg00000003.msg"})
        writeFile(box / name, "Subject: x\r\n\r\n");
    writeFile(box / "mail.vsm", "000003" + record("000001", "mesg00000001.msg", 0) +
                                    record("000002", "mesg00000002.msg", 0) +
                                    record("000003", "mesg00000003.msg", 0));
    MailStore mine(dir.root());
    MailStore other(dir.root());
    mine.Load("Box");
    other.Load("Box");

    mine.EntryAt(3)->flags.seen = true;
    mine.UpdateRecord(*mine.EntryAt(3));
    ASSERT_TRUE(other.DeleteMessage(3));  // erased in place, same size
    mine.EntryAt(3)->flags.flagged = true;
    mine.UpdateRecord(*mine.EntryAt(3));  // its file is gone: not brought back
    EXPECT_EQ(readFile(box / "mail.vsm"), "000003" + record("000001", "mesg00000001.msg", 0) +
                                              record("000002", "mesg00000002.msg", 0) +
                                              std::string(23, '0'));

    ASSERT_TRUE(other.DeleteMessage(1));
    other.Load("Box");  // rewritten: message 2's record moves to the front
    mine.EntryAt(2)->flags.answered = true;
    mine.UpdateRecord(*mine.EntryAt(2));
    EXPECT_EQ(readFile(box / "mail.vsm"), "000003" + record("000002", "mesg00000002.msg", 0x10));
}

// A message added without loading its folder: the record goes after the last
// whole record (a torn one at the end is overwritten, not shifted past), the
// next UID follows the header, and the name follows the number file unless a
// file of that name came another way.
TEST(MailStore, AddingWithoutLoadingKeepsTheIndexWhole) {
    TempDir dir;
    const fs::path box = dir.path() / "Box";
    fs::create_directory(box);
    writeFile(dir.path() / "source", "Subject: new\r\n\r\n");
    const struct {
        const char* name;
        std::string index;     // before
        const char* number;    // mesgnum.vsm before (nullptr: none)
        const char* handMade;  // a message file put there by hand, or nullptr
        std::string expected;  // the index after
        const char* added;     // the new message's file
    } cases[] = {
        {"after the last record", "000004" + record("000004", "mesg00000004.msg", 0x20), "00000004",
         nullptr,
         "000005" + record("000004", "mesg00000004.msg", 0x20) +
             record("000005", "mesg00000005.msg", 0x28),
         "mesg00000005.msg"},
        {"over a torn record", "000002" + record("000002", "mesg00000002.msg", 0) + "000003mesg",
         "00000003", nullptr,
         "000003" + record("000002", "mesg00000002.msg", 0) +
             record("000003", "mesg00000004.msg", 0x28),
         "mesg00000004.msg"},
        {"into a missing index", "", "00000007", nullptr,
         "000001" + record("000001", "mesg00000008.msg", 0x28), "mesg00000008.msg"},
        {"past a file of the next name", "000001" + record("000001", "mesg00000001.msg", 0),
         "00000001", "mesg00000002.msg",
         "000002" + record("000001", "mesg00000001.msg", 0) +
             record("000002", "mesg00000003.msg", 0x28),
         "mesg00000003.msg"},
        {"with a damaged number file", "000001" + record("000001", "mesg00000003.msg", 0), "0000x",
         nullptr,
         "000002" + record("000001", "mesg00000003.msg", 0) +
             record("000002", "mesg00000004.msg", 0x28),
         "mesg00000004.msg"},
    };
    for (const auto& c : cases) {
        fs::remove_all(box);
        fs::create_directory(box);
        if (!c.index.empty()) writeFile(box / "mail.vsm", c.index);
        if (c.number) writeFile(box / "mesgnum.vsm", c.number);
        if (c.handMade) writeFile(box / c.handMade, "by hand");
        // The files the records name.
        for (std::size_t at = 6; at + 23 <= c.index.size(); at += 23)
            writeFile(box / c.index.substr(at + 6, 16), "old");
        if (std::string(c.name) == "with a damaged number file")
            writeFile(box / "mesg00000003.msg", "old");
        MailStore store(dir.root());
        pelorin::MessageFlags flags;
        flags.seen = flags.flagged = true;
        EXPECT_TRUE(store.AddMessage("Box", (dir.path() / "source").string(), flags)) << c.name;
        EXPECT_EQ(store.Count(), 0) << c.name;  // nothing loaded, nothing listed
        EXPECT_EQ(readFile(box / "mail.vsm"), c.expected) << c.name;
        EXPECT_EQ(readFile(box / c.added), "Subject: new\r\n\r\n") << c.name;
    }
    // Into a folder that does not exist: nothing is made.
    MailStore store(dir.root());
    EXPECT_FALSE(store.AddMessage("Missing", (dir.path() / "source").string(), {}));
    EXPECT_FALSE(fs::exists(dir.path() / "Missing"));
}

// A loaded store knows whether its entries still hold: its own changes keep
// them current; another store's changes, a change of the folder tree and a
// file put there by another process make them stale until the next load.
TEST(MailStore, AStoreNoticesChangesMadeBesideIt) {
    TempDir dir;
    const fs::path box = dir.path() / "Box";
    fs::create_directory(box);
    writeFile(dir.path() / "source", "Subject: x\r\n\r\n");
    MailStore mine(dir.root());
    EXPECT_FALSE(mine.IsCurrent());
    mine.Load("Box");
    EXPECT_TRUE(mine.IsCurrent());

    // Its own changes.
    ASSERT_TRUE(mine.AddMessage("Box", (dir.path() / "source").string(), {}));
    ASSERT_TRUE(mine.AddMessage("Box", (dir.path() / "source").string(), {}));
    EXPECT_EQ(mine.Count(), 2);
    mine.EntryAt(1)->flags.seen = true;
    mine.UpdateRecord(*mine.EntryAt(1));
    ASSERT_TRUE(mine.DeleteMessage(2));
    EXPECT_TRUE(mine.IsCurrent());

    MailStore other(dir.root());
    other.Load("Box");
    const std::function<void()> changes[] = {
        [&] {
            other.EntryAt(1)->flags.flagged = !other.EntryAt(1)->flags.flagged;
            other.UpdateRecord(*other.EntryAt(1));
        },
        [&] { other.AddMessage("Box", (dir.path() / "source").string(), {}); },
        [&] { other.DeleteMessage(other.Count()); },
        [&] { MailStore(dir.root()).AddMessage("Box", (dir.path() / "source").string(), {}); },
        [&] { pelorin::FolderStore(dir.root()).Create("Box2"); },
        // Another process: a file copied in by hand (the directory changes).
        [&] { fs::copy_file(dir.path() / "source", box / "mesg00000099.msg"); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        EXPECT_FALSE(mine.IsCurrent()) << i;
        mine.Refresh();
        EXPECT_TRUE(mine.IsCurrent()) << i;
        other.Load("Box");
        // What a refresh gives is what a load gives.
        ASSERT_EQ(mine.Count(), other.Count()) << i;
        for (int n = 1; n <= mine.Count(); ++n) {
            EXPECT_EQ(mine.EntryAt(n)->uid, other.EntryAt(n)->uid) << i;
            EXPECT_EQ(mine.EntryAt(n)->flags.ToByte(), other.EntryAt(n)->flags.ToByte()) << i;
        }
    }
}

// Flags of many messages written in one pass: each record lands on its own
// message wherever it is, unchanged records stay as they are, a record
// erased by another session is not brought back, and a message whose record
// is missing gets one.
TEST(MailStore, FlagsOfManyMessagesLandOnTheirOwnRecords) {
    TempDir dir;
    const fs::path box = dir.path() / "Box";
    fs::create_directory(box);
    std::string index = "000006";
    for (int n = 1; n <= 6; ++n) {
        const std::string name = "mesg0000000" + std::to_string(n) + ".msg";
        writeFile(box / name, "Subject: x\r\n\r\n");
        index += record(("00000" + std::to_string(n)).c_str(), name.c_str(), n == 3 ? 0x20 : 0);
    }
    writeFile(box / "mail.vsm", index);
    MailStore mine(dir.root());
    mine.Load("Box");
    MailStore other(dir.root());
    other.Load("Box");
    ASSERT_TRUE(other.DeleteMessage(5));  // erased in place, file gone
    // Record 6 lost (as if torn off), its file still there.
    fs::resize_file(box / "mail.vsm", 6 + 5 * 23);

    std::vector<pelorin::MessageEntry*> all;
    for (int n = 1; n <= 6; ++n) {
        all.push_back(mine.EntryAt(n));
        if (n != 3) mine.EntryAt(n)->flags.seen = true;  // 3 has it already
    }
    mine.UpdateRecords(all);
    std::string expected = "000006";
    for (int n = 1; n <= 4; ++n) {
        const std::string name = "mesg0000000" + std::to_string(n) + ".msg";
        expected += record(("00000" + std::to_string(n)).c_str(), name.c_str(), 0x20);
    }
    expected += std::string(23, '0') + record("000006", "mesg00000006.msg", 0x20);
    EXPECT_EQ(readFile(box / "mail.vsm"), expected);
    other.Load("Box");
    ASSERT_EQ(other.Count(), 5);
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(other.EntryAt(n)->flags.seen) << n;

    // The offsets of a pass over the index as the load rewrote it are kept;
    // another session then erases a record in place: the next pass finds
    // every other record all the same.
    mine.UpdateRecords(all);
    ASSERT_TRUE(other.DeleteMessage(1));
    for (pelorin::MessageEntry* entry : all) entry->flags.answered = true;
    mine.UpdateRecords(all);
    expected = "000006" + std::string(23, '0');
    for (int n = 2; n <= 4; ++n) {
        const std::string name = "mesg0000000" + std::to_string(n) + ".msg";
        expected += record(("00000" + std::to_string(n)).c_str(), name.c_str(), 0x30);
    }
    expected += record("000006", "mesg00000006.msg", 0x30);
    EXPECT_EQ(readFile(box / "mail.vsm"), expected);
}

// The header of a stored message that never ends (a sparse file of gigabytes
// without an empty line) is read up to the limit only, cut to its whole
// lines; the cap makes a whole read fail here instead of exhausting the
// machine. A header that ends is read up to its end, as before.
TEST(MessageFiles, AHeaderThatNeverEndsIsReadUpToTheLimitOnly) {
    TempDir dir;
    const fs::path path = dir.path() / "mesg00000001.msg";
    writeFile(path, "From: a@b.c\r\nSubject: s\r\n");
    fs::resize_file(path, uintmax_t(6) << 30);
    testsupport::MemoryCap cap(std::size_t(256) << 20);
    std::string header;
    ASSERT_TRUE(pelorin::ReadMessageHeader(path.string(), &header));
    EXPECT_EQ(header, "From: a@b.c\r\nSubject: s\r\n");
    writeFile(path, "From: a@b.c\r\n\r\nbody\r\n");
    ASSERT_TRUE(pelorin::ReadMessageHeader(path.string(), &header));
    EXPECT_EQ(header, "From: a@b.c\r\n\r\n");
}
