#include "mailclient/model/store/entry_id.h"
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/message_batch.h"
#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/profile.h"
#include "mailclient/model/store/sqlite_db.h"
#include "mailclient/model/store/store_error.h"
#include "test_profile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

using namespace mailclient::store;
using mailclient::testing::sampleMessage;
using mailclient::testing::TempDir;

namespace {

FolderInfo child(Profile& profile, const FolderInfo& parent, const std::string& name) {
    for (const FolderInfo& f : profile.subFolders(parent.entryId))
        if (f.name == name) return f;
    throw StoreError(StoreErrorKind::NotFound, name);
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        createDefaultProfile(temp.path(), kDefaultStoreName);
        profile = std::make_unique<Profile>(temp.path());
        store = profile->stores().at(0);
        inbox = child(*profile, store, kInboxName);
    }
    TempDir temp;
    std::unique_ptr<Profile> profile;
    FolderInfo store, inbox;
};

}  // namespace

TEST_F(StoreTest, DefaultProfileHasMaildirFoldersWithStableIds) {
    std::vector<std::string> names;
    for (const FolderInfo& f : profile->subFolders(store.entryId)) {
        names.push_back(f.name);
        EXPECT_TRUE(maildir::isMaildir(f.dir)) << f.name;
        EXPECT_TRUE(looksLikeEntryId(f.entryId));
        EXPECT_EQ(f.parentId, store.entryId);
        EXPECT_EQ(f.itemType, f.name == kContactsName ? kContactItems : kMailItems);
    }
    EXPECT_EQ(names, (std::vector<std::string>{kInboxName, kSentName, kDeletedName, kDraftsName,
                                               kContactsName}));
    // A second opening of the profile sees the same EntryIDs.
    Profile again(temp.path());
    EXPECT_EQ(again.stores().at(0).entryId, store.entryId);
    EXPECT_EQ(child(again, store, kInboxName).entryId, inbox.entryId);
}

TEST_F(StoreTest, FoldersAreCreatedFoundMovedAndRemoved) {
    FolderInfo spam = profile->createFolder(inbox.entryId, "[펠로린함]", kMailItems);
    EXPECT_TRUE(std::filesystem::is_directory(inbox.dir / "[펠로린함]" / "cur"));
    EXPECT_EQ(profile->folder(spam.entryId).name, "[펠로린함]");
    EXPECT_THROW(profile->createFolder(inbox.entryId, "[펠로린함]", kMailItems), StoreError);
    for (const char* bad : {"", "cur", "new", "tmp", ".hidden", "a/b"})
        EXPECT_THROW(profile->createFolder(inbox.entryId, bad, kMailItems), StoreError) << bad;

    // A message in the folder goes along with a folder move.
    MessageInfo m = profile->addMessage(spam.entryId, sampleMessage("moved along"), false);
    profile->setMileage(m.entryId, "PL");
    FolderInfo deleted = child(*profile, store, kDeletedName);
    FolderInfo moved = profile->moveFolder(spam.entryId, deleted.entryId);
    EXPECT_EQ(moved.entryId, spam.entryId);
    EXPECT_EQ(moved.parentId, deleted.entryId);
    EXPECT_EQ(profile->message(m.entryId).path.parent_path().parent_path(), moved.dir);
    EXPECT_EQ(profile->mileage(m.entryId), "PL");
    EXPECT_THROW(profile->moveFolder(deleted.entryId, spam.entryId), StoreError);

    profile->removeFolder(spam.entryId);
    EXPECT_FALSE(profile->findFolder(spam.entryId));
    EXPECT_FALSE(profile->findMessage(m.entryId));
    EXPECT_FALSE(std::filesystem::exists(moved.dir));
    EXPECT_THROW(profile->removeFolder(store.entryId), StoreError);
}

TEST_F(StoreTest, FoldersMadeByOtherProgramsAreFoundAndForgotten) {
    // mbsync with "SubFolders Verbatim" writes sub-folders as plain directories.
    maildir::ensureMaildir(inbox.dir / "외부" / "깊이");
    FolderInfo outside = child(*profile, inbox, "외부");
    FolderInfo deep = child(*profile, outside, "깊이");
    EXPECT_EQ(profile->folder(deep.entryId).parentId, outside.entryId);
    std::filesystem::remove_all(outside.dir);
    EXPECT_FALSE(profile->findFolder(deep.entryId));
    EXPECT_TRUE(profile->subFolders(inbox.entryId).empty());
}

TEST_F(StoreTest, MessagesDeliveredFromOutsideGetIdsOnceAndKeepThemAcrossRenames) {
    maildir::writeAtomically(inbox.dir, inbox.dir / "new" / "100.outside", sampleMessage("one"));
    auto first = profile->messages(inbox.entryId);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].seen);
    // A reader marks it read by moving it to cur/ with the S flag.
    std::filesystem::rename(inbox.dir / "new" / "100.outside",
                            inbox.dir / "cur" / "100.outside:2,RS");
    auto found = profile->message(first[0].entryId);
    EXPECT_TRUE(found.seen);
    auto second = profile->messages(inbox.entryId);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].entryId, first[0].entryId);
    // Deleted outside: the message and its data are gone.
    std::filesystem::remove(found.path);
    EXPECT_TRUE(profile->messages(inbox.entryId).empty());
    EXPECT_FALSE(profile->findMessage(first[0].entryId));
}

// A folder whose cur/ cannot be read for a while is not an empty cur/: the
// listing fails with the system's error, and once cur/ is back every
// message has its EntryID and its marks, and a rebuilt index gets on
// with the other folders.
TEST_F(StoreTest, AFolderThatCannotBeReadKeepsItsMessages) {
    struct Way {
        const char* name;
        int error;
        std::function<void()> take, giveBack;
    };
    const std::filesystem::path cur = inbox.dir / "cur", aside = inbox.dir / "cur.aside";
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    const Way ways[] = {
        {"cur/ replaced by a file", ENOTDIR,
         [&] {
             std::filesystem::rename(cur, aside);
             std::ofstream(cur) << "not a folder";
         },
         [&] {
             std::filesystem::remove(cur);
             std::filesystem::rename(aside, cur);
         }},
        {"no file descriptor left", EMFILE,
         [&] {
             // Descriptors are numbered from the lowest free one: a limit
             // at that number leaves none to open.
             const int lowestFree = dup(0);
             close(lowestFree);
             rlimit none = files;
             none.rlim_cur = rlim_t(lowestFree);
             setrlimit(RLIMIT_NOFILE, &none);
         },
         [&] { setrlimit(RLIMIT_NOFILE, &files); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (const bool seen : {true, true, false})
            profile->setMileage(
                profile->addMessage(inbox.entryId, sampleMessage("kept"), seen).entryId, "PL");
        std::map<std::string, std::string> before;
        for (const MessageInfo& m : profile->messages(inbox.entryId))
            before[m.entryId] = profile->mileage(m.entryId);
        ASSERT_EQ(before.size(), 3u);

        way.take();
        int error = 0;
        try {
            profile->messages(inbox.entryId);
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), StoreErrorKind::Unreadable);
            error = e.errorNumber();
        }
        way.giveBack();
        EXPECT_EQ(error, way.error);

        std::map<std::string, std::string> after;
        for (const MessageInfo& m : profile->messages(inbox.entryId))
            after[m.entryId] = profile->mileage(m.entryId);
        EXPECT_EQ(after, before);
        for (const auto& [id, mileage] : before) profile->deleteMessage(id);
    }

    // A damaged index made again with a folder unreadable: the profile
    // opens, with the folders it could read listed.
    FolderInfo sent = child(*profile, store, kSentName);
    profile->addMessage(sent.entryId, sampleMessage("sent"), true);
    profile->addMessage(inbox.entryId, sampleMessage("unreadable"), true);
    profile.reset();
    ways[0].take();
    std::filesystem::resize_file(temp.path() / "profile.db", 0);
    Profile rebuilt(temp.path());
    EXPECT_EQ(rebuilt.messages(child(rebuilt, rebuilt.stores().at(0), kSentName).entryId).size(),
              1u);
    ways[0].giveBack();
}

// A listing that finds new mail reads the rows without the write lock and
// records the mail under it. Another program may record the same mail in
// between: the mail keeps the row that program gave it, and the mail that
// was there keeps its EntryID and marks.
TEST_F(StoreTest, MailRecordedByAnotherProgramWhileAListingWaitsKeepsItsRow) {
    const MessageInfo kept = profile->addMessage(inbox.entryId, sampleMessage("kept"), true);
    profile->setMileage(kept.entryId, "PL");
    maildir::writeAtomically(inbox.dir, inbox.dir / "new" / "200.outside", sampleMessage("new"));
    SqliteDb other(temp.path() / "profile.db");
    auto held = std::make_unique<Transaction>(other);
    const std::string recorded = newEntryId();
    std::thread writer([&] {
        // Long enough for the listing to read the rows and wait for the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Statement insert(other,
                         "INSERT INTO messages(entry_id, folder_id, uniq, file, seq) "
                         "VALUES(?, ?, '200.outside', 'new/200.outside', 1000)");
        insert.bind(1, recorded).bind(2, inbox.entryId).run();
        held->commit();
    });
    std::vector<MessageInfo> listed;
    EXPECT_NO_THROW(listed = profile->messages(inbox.entryId));
    writer.join();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].entryId, kept.entryId);
    EXPECT_EQ(listed[1].entryId, recorded);
    EXPECT_EQ(profile->mileage(kept.entryId), "PL");
    EXPECT_EQ(profile->messages(inbox.entryId).size(), 2u);
}

// Lookups remember where a message was found; whatever another connection
// (the mail-access library, the profile tool) does must still be seen.
TEST_F(StoreTest, LookupsFollowWhatAnotherConnectionDoes) {
    Profile other(temp.path());
    FolderInfo deleted = child(*profile, store, kDeletedName);
    FolderInfo sub = profile->createFolder(inbox.entryId, "sub", kMailItems);
    MessageInfo m = profile->addMessage(sub.entryId, sampleMessage("moving"), false);
    auto located = [&] {
        MessageInfo found = profile->message(m.entryId);
        EXPECT_TRUE(std::filesystem::exists(found.path));
        return found;
    };
    EXPECT_EQ(located().folderId, sub.entryId);
    other.moveMessage(m.entryId, deleted.entryId);
    EXPECT_EQ(located().folderId, deleted.entryId);
    other.moveMessage(m.entryId, sub.entryId);
    EXPECT_EQ(located().folderId, sub.entryId);
    other.setSeen(m.entryId, true);
    EXPECT_TRUE(located().seen);
    other.moveFolder(sub.entryId, store.entryId);  // the folder's directory moves
    MessageInfo afterFolderMove = located();
    EXPECT_EQ(afterFolderMove.path.parent_path().parent_path(), store.dir / "sub");
    other.deleteMessage(m.entryId);
    EXPECT_FALSE(profile->findMessage(m.entryId));
    // Data beside a message that is gone is refused, not stored.
    EXPECT_THROW(profile->setUserProperty(m.entryId, {"PelorinFilter", 1, "x"}), StoreError);
    EXPECT_THROW(profile->setMileage(m.entryId, "PL"), StoreError);
    EXPECT_TRUE(profile->userProperties(m.entryId).empty());
}

TEST_F(StoreTest, SeenFlagIsTheMaildirSFlag) {
    MessageInfo m = profile->addMessage(inbox.entryId, sampleMessage("flags"), false);
    EXPECT_EQ(m.path.parent_path().filename(), "new");
    m = profile->setSeen(m.entryId, true);
    EXPECT_EQ(m.path.parent_path().filename(), "cur");
    EXPECT_EQ(maildir::flagsOf(m.path.filename().string()), "S");
    std::filesystem::rename(m.path, m.path.string() + "F");  // flagged by another reader
    m = profile->setSeen(m.entryId, false);
    EXPECT_EQ(maildir::flagsOf(m.path.filename().string()), "F");
    EXPECT_FALSE(m.seen);
}

TEST_F(StoreTest, MoveKeepsBytesIdAndSidecarData) {
    std::string bytes = mailclient::testing::messageWithAttachments();
    MessageInfo m = profile->addMessage(inbox.entryId, bytes, true);
    profile->setMileage(m.entryId, "PL");
    profile->setUserProperty(m.entryId, {"PelorinFilter", 1, "스패머목록"});
    profile->setUserProperty(m.entryId, {"PelorinChange", 3, "2"});
    FolderInfo deleted = child(*profile, store, kDeletedName);
    MessageInfo moved = profile->moveMessage(m.entryId, deleted.entryId);
    EXPECT_EQ(moved.entryId, m.entryId);
    EXPECT_EQ(maildir::readFile(moved.path), bytes);
    EXPECT_FALSE(std::filesystem::exists(m.path));
    EXPECT_TRUE(moved.seen);
    EXPECT_EQ(profile->mileage(m.entryId), "PL");
    auto filter = profile->findUserProperty(m.entryId, "pelorinfilter");  // any letter case
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->value, "스패머목록");
    EXPECT_EQ(profile->userProperties(m.entryId).size(), 2u);
    EXPECT_TRUE(profile->messages(inbox.entryId).empty());
    ASSERT_EQ(profile->messages(deleted.entryId).size(), 1u);
    EXPECT_EQ(profile->mileages(deleted.entryId).at(m.entryId), "PL");
}

TEST_F(StoreTest, AKilledRewriteLeavesTheOldOrTheNewMessage) {
    // Two versions large enough that a write takes a while.
    std::string filler(2 << 20, 'x');
    std::string oldBytes = sampleMessage("old version") + filler + "\nOLD-END\n";
    std::string newBytes = sampleMessage("new version") + filler + filler + "\nNEW-END\n";
    MessageInfo m = profile->addMessage(inbox.entryId, oldBytes, true);
    std::string id = m.entryId;
    for (int round = 0; round < 8; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Profile writer(temp.path());
            for (int i = 0;; ++i) writer.replaceMessage(id, i % 2 ? oldBytes : newBytes);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 7));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::string now = maildir::readFile(profile->message(id).path);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size();
    }
    // Leftovers of killed writers stay in tmp/, never among the messages.
    EXPECT_EQ(profile->messages(inbox.entryId).size(), 1u);
}

namespace {

std::size_t filesIn(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) n += entry.is_regular_file();
    return n;
}

// Message rows of the database, read directly: the listing would forget a
// row whose file is gone and so hide it.
std::vector<std::pair<std::string, std::string>> messageRows(const std::filesystem::path& dir) {
    SqliteDb db(dir / "profile.db");
    Statement q(db,
                "SELECT m.file, f.path FROM messages m JOIN folders f "
                "ON f.entry_id = m.folder_id ORDER BY m.seq");
    std::vector<std::pair<std::string, std::string>> rows;
    while (q.step()) rows.emplace_back(q.text(1), q.text(0));
    return rows;
}

}  // namespace

TEST_F(StoreTest, BatchShowsItsMessagesOnlyWhenCommitted) {
    std::vector<std::string> bytes = {sampleMessage("one"), sampleMessage("two"),
                                      sampleMessage("three")};
    std::vector<MessageInfo> added;
    {
        MessageBatch batch(*profile, inbox.entryId);
        for (std::size_t i = 0; i < bytes.size(); ++i) added.push_back(batch.add(bytes[i], i == 1));
        EXPECT_EQ(batch.pending(), 3u);
        EXPECT_TRUE(profile->messages(inbox.entryId).empty());
        EXPECT_EQ(filesIn(inbox.dir / "new") + filesIn(inbox.dir / "cur"), 0u);
        EXPECT_FALSE(profile->findMessage(added[0].entryId));

        auto committed = batch.commit();
        ASSERT_EQ(committed.size(), 3u);
        EXPECT_EQ(batch.pending(), 0u);
        // A committed batch takes the next messages.
        added.push_back(batch.add(sampleMessage("four"), false));
        batch.commit();
    }
    bytes.push_back(sampleMessage("four"));
    auto listed = profile->messages(inbox.entryId);
    ASSERT_EQ(listed.size(), 4u);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].entryId, added[i].entryId) << i;  // in the order added
        EXPECT_EQ(listed[i].path, added[i].path) << i;
        EXPECT_EQ(listed[i].seen, i == 1) << i;
        EXPECT_EQ(maildir::readFile(listed[i].path), bytes[i]) << i;
    }
    EXPECT_EQ(filesIn(inbox.dir / "tmp"), 0u);
    // The rows exist: sidecar data can be set at once.
    profile->setMileage(added[3].entryId, "PL");
}

TEST_F(StoreTest, BatchLeavesNothingWhenDroppedOrWhenPlacingFails) {
    {
        MessageBatch dropped(*profile, inbox.entryId);
        dropped.add(sampleMessage("never committed"), false);
    }
    EXPECT_EQ(filesIn(inbox.dir / "tmp"), 0u);
    EXPECT_TRUE(profile->messages(inbox.entryId).empty());

    // The seen message goes to cur/ first; new/ is gone, so the second can't
    // be placed: the first is taken back and no row is written.
    MessageBatch batch(*profile, inbox.entryId);
    batch.add(sampleMessage("seen"), true);
    batch.add(sampleMessage("unseen"), false);
    std::filesystem::remove_all(inbox.dir / "new");
    EXPECT_THROW(batch.commit(), StoreError);
    EXPECT_EQ(batch.pending(), 0u);
    EXPECT_EQ(filesIn(inbox.dir / "cur"), 0u);
    EXPECT_EQ(filesIn(inbox.dir / "tmp"), 0u);
    EXPECT_TRUE(messageRows(temp.path()).empty());
    EXPECT_THROW(MessageBatch(*profile, "00000000FFFF"), StoreError);
}

TEST_F(StoreTest, AKilledBatchLeavesNoHalfMessageAndNoRowWithoutItsFile) {
    // Mostly small messages, so that a batch spends a while placing its
    // files, and a large one that takes a while to write.
    std::vector<std::string> versions;
    for (int i = 0; i < 4; ++i)
        versions.push_back(sampleMessage("batch " + std::to_string(i)) +
                           std::string(i == 0 ? 256 << 10 : 10, 'x') + "\nEND\n");
    for (int round = 0; round < 10; ++round) {
        // The writer says when its first batch is committed, so every round
        // kills a writer that has recorded rows, however slow the machine is.
        int committed[2];
        ASSERT_EQ(pipe(committed), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(committed[0]);
            Profile writer(temp.path());
            MessageBatch batch(writer, inbox.entryId);
            for (int i = 0;; ++i) {
                batch.add(versions[std::size_t(i) % versions.size()], i % 3 == 0);
                if (i % 200 == 199) {
                    batch.commit();
                    if (i == 199 && write(committed[1], "c", 1) != 1) _exit(1);
                }
            }
        }
        close(committed[1]);
        char signal = 0;
        ASSERT_EQ(read(committed[0], &signal, 1), 1) << "round " << round << ": writer ended early";
        close(committed[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 23));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        auto rows = messageRows(temp.path());
        for (const auto& [folder, file] : rows)
            ASSERT_TRUE(std::filesystem::exists(temp.path() / folder / file))
                << "round " << round << ": row without file " << file;
        for (const char* sub : {"new", "cur"})
            for (const auto& entry : std::filesystem::directory_iterator(inbox.dir / sub)) {
                std::string now = maildir::readFile(entry.path());
                ASSERT_NE(std::find(versions.begin(), versions.end(), now), versions.end())
                    << "round " << round << ": " << entry.path() << " holds " << now.size();
            }
        // Placed files the killed batch did not record yet are listed as mail.
        EXPECT_GE(profile->messages(inbox.entryId).size(), rows.size());
    }
    EXPECT_GT(messageRows(temp.path()).size(), 0u);
}
