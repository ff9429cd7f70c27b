// A damaged profile database: the profile still opens, the damaged database
// (and its log) is kept aside byte for byte, and every folder and message of
// the Maildir folders is listed again.
#include "mailclient/model/store/profile_damage.h"
#include "mailclient/model/store/profile.h"
#include "test_profile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

using namespace mailclient::store;
using mailclient::testing::sampleMessage;
using mailclient::testing::TempDir;

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the damage cases can size their garbage from it and the
// kept-aside copy can be compared with the damaged bytes exactly.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Collects the kept-aside database copies by their "profile.db.damaged-" prefix. Names ending in
// -wal, -shm or -journal are left out, so a copy kept together with its log counts once; the tests
// expect one copy after a rebuild and none when nothing was damaged.
std::vector<fs::path> keptAside(const fs::path& dir) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("profile.db.damaged-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm") && !name.ends_with("-journal"))
            kept.push_back(entry.path());
    }
    return kept;
}

// When no sub-folder has the name, it records a non-fatal failure and returns an empty FolderInfo,
// so the test reports the failure and goes on instead of throwing.
FolderInfo child(Profile& profile, const FolderInfo& parent, const std::string& name) {
    for (const FolderInfo& f : profile.subFolders(parent.entryId))
        if (f.name == name) return f;
    ADD_FAILURE() << "no folder " << name;
    return {};
}

// Folder path (below the profile) -> item type and number of messages.
std::map<std::string, std::pair<int, size_t>> contents(Profile& profile) {
    // Keys are folder directories relative to the profile directory, not entry ids. The maps taken
    // before the damage and after the rebuild can then be compared directly, and std::map ordering
    // makes the walk order irrelevant.
    std::map<std::string, std::pair<int, size_t>> out;
    std::vector<FolderInfo> pending = profile.stores();
    // Depth-first walk with an explicit stack, starting from every store root; each folder popped
    // pushes its sub-folders.
    while (!pending.empty()) {
        FolderInfo f = pending.back();
        pending.pop_back();
        out[fs::relative(f.dir, profile.dir()).string()] = {f.itemType,
                                                            profile.messages(f.entryId).size()};
        for (FolderInfo& sub : profile.subFolders(f.entryId)) pending.push_back(sub);
    }
    return out;
}

// A profile with mail in two folders, a sub-folder, and a contact.
void fill(const fs::path& dir) {
    // Messages added here: 30 in the Inbox, 5 in the new mail folder, 1 in the sub-folder and 1
    // vCard in Contacts, 37 in all, the count the rebuild must report.
    createDefaultProfile(dir, kDefaultStoreName);
    Profile profile(dir);
    const FolderInfo store = profile.stores().at(0);
    const FolderInfo inbox = child(profile, store, kInboxName);
    // Non-ASCII names, which the rebuild has to recover from the folders on disk.
    const FolderInfo spam = profile.createFolder(store.entryId, "[펠로린함]", kMailItems);
    const FolderInfo sub = profile.createFolder(inbox.entryId, "하위", kMailItems);
    for (int i = 0; i < 30; ++i) {
        auto m =
            profile.addMessage(inbox.entryId, sampleMessage("받은 " + std::to_string(i)), i % 2);
        profile.setMileage(m.entryId, "PL");
    }
    for (int i = 0; i < 5; ++i)
        profile.addMessage(spam.entryId, sampleMessage("스팸 " + std::to_string(i)), false);
    profile.addMessage(sub.entryId, sampleMessage("하위 메일"), true);
    profile.addMessage(child(profile, store, kContactsName).entryId,
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kim\r\nEND:VCARD\r\n", false);
}

}  // namespace

TEST(ProfileDamage, DamagedDatabaseIsKeptAsideAndTheIndexMadeAgain) {
    struct Case {
        const char* what;
        void (*damage)(const fs::path& database);
    };
    const Case cases[] = {
        {"overwritten with garbage",
         [](const fs::path& db) {
             // Same length as the original file, so only the content is damaged, not the size.
             std::string garbage(readAll(db).size(), '\0');
             for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) % 251);
             std::ofstream(db, std::ios::binary | std::ios::trunc) << garbage;
         }},
        {"pages after the first overwritten",
         [](const fs::path& db) {
             // The first 4096 bytes stay intact and everything after them becomes 0x5a bytes,
             // keeping the file at its original size.
             std::fstream file(db, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(4096);
             const std::string garbage(readAll(db).size() - 4096, '\x5a');
             file.write(garbage.data(), std::streamsize(garbage.size()));
         }},
        {"emptied", [](const fs::path& db) { fs::resize_file(db, 0); }},
        {"cut to half its size",
         [](const fs::path& db) { fs::resize_file(db, fs::file_size(db) / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        fill(temp.path());
        std::map<std::string, std::pair<int, size_t>> before;
        {
            Profile profile(temp.path());
            before = contents(profile);
        }
        const fs::path database = temp.path() / "profile.db";
        c.damage(database);
        const std::string damaged = readAll(database);
        // Clears any rebuild records left from earlier cases, so the call after the opening sees
        // only this opening's rebuild.
        takeRebuiltProfiles();

        Profile profile(temp.path());
        // Every folder with every message, the contacts folder still one.
        EXPECT_EQ(contents(profile), before);
        const auto rebuilt = takeRebuiltProfiles();
        ASSERT_EQ(rebuilt.size(), 1u);
        EXPECT_EQ(rebuilt[0].dir, temp.path());
        // before holds one entry for each folder, store roots included, so the rebuild must report
        // exactly that many folders.
        EXPECT_EQ(rebuilt[0].folders, int(before.size()));
        EXPECT_EQ(rebuilt[0].messages, 37);
        const auto kept = keptAside(temp.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(rebuilt[0].keptAs, kept[0]);
        // The copy set aside must equal the damaged bytes read before the profile was opened.
        EXPECT_EQ(readAll(kept[0]), damaged);

        // The new index works, and the next opening finds nothing wrong.
        const FolderInfo inbox = child(profile, profile.stores().at(0), kInboxName);
        auto added = profile.addMessage(inbox.entryId, sampleMessage("새 메일"), false);
        profile.setMileage(added.entryId, "PL");
        // A second opening while the first Profile is still open must see the mileage written
        // through the new index, report no rebuild and set aside no second copy.
        Profile again(temp.path());
        EXPECT_EQ(again.mileage(added.entryId), "PL");
        EXPECT_TRUE(takeRebuiltProfiles().empty());
        EXPECT_EQ(keptAside(temp.path()).size(), 1u);
    }
}

// Several processes opening one damaged profile at once rebuild it once.
TEST(ProfileDamage, ProcessesOpeningItTogetherRebuildItOnce) {
    TempDir temp;
    fill(temp.path());
    // 20000 '#' bytes replace the database, so every child finds it damaged.
    std::ofstream(temp.path() / "profile.db", std::ios::binary | std::ios::trunc)
        << std::string(20000, '#');
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // Exit codes: 0 if the child sees all 30 Inbox mails, 1 if it sees another count, 2 on any
        // exception. Exactly one kept-aside copy afterwards shows that the four children rebuilt
        // the database once between them.
        if (pid == 0) {
            try {
                Profile profile(temp.path());
                const FolderInfo inbox = child(profile, profile.stores().at(0), kInboxName);
                ::_exit(profile.messages(inbox.entryId).size() == 30 ? 0 : 1);
            } catch (...) {
                ::_exit(2);
            }
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(keptAside(temp.path()).size(), 1u);
}

// Processes opening a profile whose database is not there yet make it once,
// and none takes the new file's first, empty moment for damage.
TEST(ProfileDamage, ProcessesMakingANewDatabaseTogetherFindNoDamage) {
    TempDir temp;
    fill(temp.path());
    for (int round = 0; round < 20; ++round) {
        // Removing the database and its -wal and -shm files makes every round start from no
        // database; repeating this over 20 rounds varies how the four openings interleave.
        for (const char* file : {"profile.db", "profile.db-wal", "profile.db-shm"})
            fs::remove(temp.path() / file);
        std::vector<pid_t> children;
        for (int i = 0; i < 4; ++i) {
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                try {
                    Profile profile(temp.path());
                    profile.stores();
                    ::_exit(takeRebuiltProfiles().empty() ? 0 : 1);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "%s\n", e.what());
                    ::_exit(2);
                }
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round << " " << status;
        }
        // No kept-aside copy shows that no process mistook the newly created, still empty file for
        // damage.
        ASSERT_TRUE(keptAside(temp.path()).empty()) << round;
    }
}
