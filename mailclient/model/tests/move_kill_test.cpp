// A process killed in the middle of moving mail between folders: after every
// kill each mail is found exactly once, under its EntryID, with its Mileage
// mark and user properties, in whichever folder it ended up.
#include "mailclient/model/store/profile.h"
#include "mailclient/model/store/store_error.h"
#include "test_profile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <thread>

using namespace mailclient::store;
using mailclient::testing::sampleMessage;
using mailclient::testing::TempDir;

namespace {

FolderInfo subFolder(Profile& profile, const std::string& name) {
    for (const FolderInfo& f : profile.subFolders(profile.stores().at(0).entryId))
        if (f.name == name) return f;
    throw StoreError(StoreErrorKind::NotFound, name);
}

}  // namespace

TEST(MoveKill, AMailMovedWhenTheProcessIsKilledKeepsItsEntryIdAndMarks) {
    TempDir temp;
    createDefaultProfile(temp.path(), kDefaultStoreName);
    std::vector<std::string> ids;
    std::string inboxId, deletedId;
    {
        Profile profile(temp.path());
        inboxId = subFolder(profile, kInboxName).entryId;
        deletedId = subFolder(profile, kDeletedName).entryId;
        for (int i = 0; i < 6; ++i) {
            MessageInfo m =
                profile.addMessage(inboxId, sampleMessage("mail " + std::to_string(i)), i % 2 == 0);
            profile.setMileage(m.entryId, "PL" + std::to_string(i));
            profile.setUserProperty(m.entryId, {"PelorinFilter", 1, "mark " + std::to_string(i)});
            ids.push_back(m.entryId);
        }
    }
    std::mt19937 random(20261212);
    constexpr int kKills = 300;
    for (int round = 0; round < kKills; ++round) {
        pid_t mover = fork();
        ASSERT_GE(mover, 0);
        if (mover == 0) {
            // Moves every mail to the other folder, over and over.
            Profile profile(temp.path());
            for (;;) {
                for (const std::string& id : ids) {
                    const MessageInfo m = profile.message(id);
                    profile.moveMessage(id, m.folderId == inboxId ? deletedId : inboxId);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
        kill(mover, SIGKILL);
        int status = 0;
        waitpid(mover, &status, 0);

        Profile profile(temp.path());
        std::map<std::string, int> found;
        for (const std::string& folder : {inboxId, deletedId})
            for (const MessageInfo& m : profile.messages(folder)) ++found[m.entryId];
        ASSERT_EQ(found.size(), ids.size()) << "round " << round;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ASSERT_EQ(found[ids[i]], 1) << "round " << round << ", mail " << i;
            ASSERT_EQ(profile.mileage(ids[i]), "PL" + std::to_string(i)) << "round " << round;
            const auto mark = profile.findUserProperty(ids[i], "PelorinFilter");
            ASSERT_TRUE(mark) << "round " << round;
            ASSERT_EQ(mark->value, "mark " + std::to_string(i));
        }
    }
}

// Writers killed while writing a new or rewritten message leave a partial
// file in tmp/; the next opening of the profile removes it.
TEST(MoveKill, PartialFilesOfKilledWritersGoAtTheNextOpening) {
    TempDir temp;
    createDefaultProfile(temp.path(), kDefaultStoreName);
    std::string inboxId, rewrittenId;
    std::filesystem::path inboxDir;
    const std::string big = sampleMessage("big") + std::string(1 << 20, 'x') + "\nEND\n";
    {
        Profile profile(temp.path());
        const FolderInfo inbox = subFolder(profile, kInboxName);
        inboxId = inbox.entryId;
        inboxDir = inbox.dir;
        rewrittenId = profile.addMessage(inboxId, big, true).entryId;
    }
    std::mt19937 random(36);
    for (int round = 0; round < 250; ++round) {
        pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            Profile profile(temp.path());
            for (int i = 0;; ++i) {
                if (i % 2)
                    profile.replaceMessage(rewrittenId, big);
                else
                    profile.deleteMessage(profile.addMessage(inboxId, big, false).entryId);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 15000));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);

        Profile profile(temp.path());
        std::size_t left = 0;
        for (const auto& entry : std::filesystem::directory_iterator(inboxDir / "tmp")) {
            (void)entry;
            ++left;
        }
        ASSERT_EQ(left, 0u) << "round " << round;
        for (const MessageInfo& m : profile.messages(inboxId))
            ASSERT_EQ(std::filesystem::file_size(m.path), big.size()) << "round " << round;
    }
}

// A move that marks the mail (as a spam filter's verdict does: into the spam
// folder, read, checked, with the reason) killed at any point leaves the
// mail either in the Inbox, unread and without the round's marks, or in the
// target folder read and with all of them; never moved without its marks nor
// marked without its move. The same holds for the moves of a batch, which
// are journalled, renamed and recorded together.
class MarkedMoveKill : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(OneByOneAndBatched, MarkedMoveKill, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Batched" : "OneByOne"; });

TEST_P(MarkedMoveKill, LeavesEachMailUnmovedAndUnmarkedOrMovedWithAllItsMarks) {
    const bool batched = GetParam();
    TempDir temp;
    createDefaultProfile(temp.path(), kDefaultStoreName);
    constexpr int kMails = 12;
    std::vector<std::string> ids;
    std::string inboxId, spamId;
    {
        Profile profile(temp.path());
        inboxId = subFolder(profile, kInboxName).entryId;
        spamId = profile.createFolder(inboxId, "spam", kMailItems).entryId;
        for (int i = 0; i < kMails; ++i)
            ids.push_back(
                profile.addMessage(inboxId, sampleMessage("mail " + std::to_string(i)), false)
                    .entryId);
    }
    std::mt19937 random(20261213);
    int moved = 0, unmoved = 0;
    for (int round = 0; round < 200; ++round) {
        const std::string mark = "PL" + std::to_string(round);
        const std::string reason = "round " + std::to_string(round);
        pid_t judge = fork();
        ASSERT_GE(judge, 0);
        if (judge == 0) {
            Profile profile(temp.path());
            MessageMarks marks;
            marks.mileage = mark;
            marks.seen = true;
            marks.properties = {{"PelorinFilter", 1, reason}, {"PelorinComment", 1, reason}};
            if (batched) {
                // Two batches, so that a kill also finds one done and one not.
                std::vector<Profile::MarkedMove> first, second;
                for (std::size_t i = 0; i < ids.size(); ++i)
                    (i < ids.size() / 2 ? first : second).push_back({ids[i], spamId, marks});
                for (const auto* batch : {&first, &second})
                    for (const Profile::MoveOutcome& outcome : profile.moveMessages(*batch))
                        if (outcome.error) _exit(1);
            } else {
                for (const std::string& id : ids) profile.moveMessage(id, spamId, marks);
            }
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
        kill(judge, SIGKILL);
        waitpid(judge, nullptr, 0);

        Profile profile(temp.path());
        std::map<std::string, MessageInfo> found;
        for (const std::string& folder : {inboxId, spamId})
            for (const MessageInfo& m : profile.messages(folder))
                ASSERT_TRUE(found.emplace(m.entryId, m).second) << "round " << round;
        ASSERT_EQ(found.size(), ids.size()) << "round " << round;
        for (const std::string& id : ids) {
            const MessageInfo& m = found.at(id);
            const auto filter = profile.findUserProperty(id, "PelorinFilter");
            const auto comment = profile.findUserProperty(id, "PelorinComment");
            if (m.folderId == spamId) {
                ++moved;
                ASSERT_TRUE(m.seen) << "round " << round;
                ASSERT_EQ(profile.mileage(id), mark) << "round " << round;
                ASSERT_TRUE(filter && comment) << "round " << round;
                ASSERT_EQ(filter->value, reason) << "round " << round;
                ASSERT_EQ(comment->value, reason) << "round " << round;
                // Back to the Inbox, unread and unchecked, for the next round.
                MessageMarks undo;
                undo.mileage = "";
                undo.seen = false;
                profile.moveMessage(id, inboxId, undo);
            } else {
                ++unmoved;
                ASSERT_FALSE(m.seen) << "round " << round;
                ASSERT_EQ(profile.mileage(id), "") << "round " << round;
                ASSERT_TRUE(!filter || filter->value != reason) << "round " << round;
                ASSERT_TRUE(!comment || comment->value != reason) << "round " << round;
            }
        }
    }
    // The kills fell both before and after moves.
    EXPECT_GT(moved, 0);
    EXPECT_GT(unmoved, 0);
}

// A batch of marked moves in which some steps cannot be made: each of those
// leaves its mail as it was and says why; the others are made, marks-only
// steps among them.
TEST(MarkedMoves, EachStepOfABatchSucceedsOrFailsByItself) {
    TempDir temp;
    createDefaultProfile(temp.path(), kDefaultStoreName);
    Profile profile(temp.path());
    const std::string inboxId = subFolder(profile, kInboxName).entryId;
    const std::string spamId = profile.createFolder(inboxId, "spam", kMailItems).entryId;
    std::vector<MessageInfo> mails;
    for (int i = 0; i < 6; ++i)
        mails.push_back(
            profile.addMessage(inboxId, sampleMessage("mail " + std::to_string(i)), false));
    // Mail 1's file is taken away by another program; mail 3 is asked twice.
    std::filesystem::remove(mails[1].path);

    MessageMarks marks;
    marks.mileage = "PL";
    marks.seen = true;
    marks.properties = {{"PelorinFilter", 1, "why"}};
    struct Step {
        std::string entryId, folderId;
        bool succeeds;
        std::string endsIn;  // the folder the mail is in afterwards
    };
    const Step steps[] = {
        {mails[0].entryId, spamId, true, spamId},
        {mails[1].entryId, spamId, false, ""},  // its file is gone
        {mails[2].entryId, "no-such-folder", false, inboxId},
        {mails[3].entryId, spamId, true, spamId},
        {mails[3].entryId, inboxId, false, spamId},  // the same mail again
        {mails[4].entryId, "", true, inboxId},       // marked where it lies
        {"no-such-mail", spamId, false, ""},
        {mails[5].entryId, inboxId, true, inboxId},
    };
    std::vector<Profile::MarkedMove> batch;
    for (const Step& step : steps) batch.push_back({step.entryId, step.folderId, marks});
    const std::vector<Profile::MoveOutcome> outcomes = profile.moveMessages(batch);
    ASSERT_EQ(outcomes.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(!outcomes[i].error, step.succeeds);
        if (step.endsIn.empty()) continue;
        const MessageInfo now = profile.message(step.entryId);
        EXPECT_EQ(now.folderId, step.endsIn);
        EXPECT_TRUE(std::filesystem::exists(now.path));
        if (step.succeeds) {
            EXPECT_EQ(outcomes[i].after.path, now.path);
            EXPECT_TRUE(now.seen);
        }
        const bool marked = step.succeeds || step.entryId == mails[3].entryId;
        EXPECT_EQ(profile.mileage(step.entryId), marked ? "PL" : "");
        EXPECT_EQ(profile.findUserProperty(step.entryId, "PelorinFilter").has_value(), marked);
    }
    // Nothing is left in the journal for the next opening to finish.
    Profile reopened(temp.path());
    EXPECT_EQ(reopened.messages(spamId).size(), 2u);
    EXPECT_EQ(reopened.messages(inboxId).size(), 3u);
}

// Marks without a move: a mail already in its target gets them in the same
// one step (the read mark is the file's name), and an unmarked move keeps
// what the mail had.
TEST(MarkedMove, MarksAMailInPlaceAndKeepsWhatAMoveDoesNotSet) {
    TempDir temp;
    createDefaultProfile(temp.path(), kDefaultStoreName);
    Profile profile(temp.path());
    const std::string inboxId = subFolder(profile, kInboxName).entryId;
    const std::string deletedId = subFolder(profile, kDeletedName).entryId;
    const MessageInfo m = profile.addMessage(inboxId, sampleMessage("in place"), false);
    profile.setUserProperty(m.entryId, {"Other", 1, "kept"});

    MessageMarks marks;
    marks.mileage = "PL";
    marks.seen = true;
    marks.properties = {{"PelorinFilter", 1, "why"}};
    const MessageInfo marked = profile.moveMessage(m.entryId, inboxId, marks);
    EXPECT_EQ(marked.folderId, inboxId);
    EXPECT_TRUE(marked.seen);
    EXPECT_EQ(marked.path.parent_path().filename(), "cur");
    EXPECT_TRUE(std::filesystem::exists(marked.path));
    EXPECT_EQ(profile.mileage(m.entryId), "PL");
    EXPECT_EQ(profile.findUserProperty(m.entryId, "PelorinFilter")->value, "why");

    // Marked again where it lies, with the same file name: nothing is lost,
    // the new marks are set and no journal is left.
    marks.properties = {{"PelorinFilter", 1, "why again"}};
    const MessageInfo again = profile.moveMessage(m.entryId, inboxId, marks);
    EXPECT_EQ(again.path, marked.path);
    EXPECT_TRUE(std::filesystem::exists(profile.message(m.entryId).path));
    EXPECT_EQ(profile.findUserProperty(m.entryId, "PelorinFilter")->value, "why again");
    EXPECT_EQ(profile.findUserProperty(m.entryId, "Other")->value, "kept");

    const MessageInfo moved = profile.moveMessage(m.entryId, deletedId, MessageMarks{});
    EXPECT_EQ(moved.folderId, deletedId);
    EXPECT_TRUE(moved.seen);
    EXPECT_EQ(profile.mileage(m.entryId), "PL");
    EXPECT_EQ(profile.findUserProperty(m.entryId, "Other")->value, "kept");
    EXPECT_EQ(profile.messages(inboxId).size(), 0u);
    ASSERT_EQ(profile.messages(deletedId).size(), 1u);

    // Inside a write group the journal could not reach the disk first.
    Profile::WriteGroup group(profile);
    EXPECT_THROW(profile.moveMessage(m.entryId, inboxId, marks), StoreError);
}
