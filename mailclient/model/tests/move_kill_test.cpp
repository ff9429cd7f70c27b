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
