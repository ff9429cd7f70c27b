/*
 * Tests the mbox splitter and the message check on literal text, the importer against files, a
 * Maildir and an mbox written under a temporary directory, folder lookup by path, and the
 * pelorin-profile executable run through a shell. ImportTest gives each test a fresh default
 * profile and the entry id of its inbox. The importer tests read the inbox back in the order the
 * profile lists its messages, and their expectations take that order to be the import order.
 */
#include "mailclient/mapi/tool/folder_path.h"
#include "mailclient/mapi/tool/mbox_reader.h"
#include "mailclient/mapi/tool/message_import.h"
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/profile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace mailclient;

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // Two random numbers in the name keep concurrent test runs from sharing one directory.
        root_ = fs::temp_directory_path() /
                ("pelorin-import-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(root_);
        store::createDefaultProfile(root_ / "profile", store::kDefaultStoreName);
        profile_ = std::make_unique<store::Profile>(root_ / "profile");
        inbox_ = tool::findFolderByPath(*profile_, store::kInboxName)->entryId;
    }
    void TearDown() override {
        // The profile object is released first, and only then is the tree that holds its files
        // deleted.
        profile_.reset();
        fs::remove_all(root_);
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path path = root_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> inboxBytes() {
        std::vector<std::string> out;
        for (const auto& m : profile_->messages(inbox_))
            out.push_back(store::maildir::readFile(m.path));
        return out;
    }
    fs::path root_;
    std::unique_ptr<store::Profile> profile_;
    std::string inbox_;
};

TEST(MboxSplit, SeparatorsAndQuotedFromLines) {
    const std::string mbox =
        "From a@example.com Mon Jan  1 00:00:00 2024\n"
        "Subject: one\n"
        "\n"
        "From the start, a body line after an empty line is quoted:\n"
        ">From here\n"
        ">>From there\n"
        "\n"
        "From b@example.com Mon Jan  1 00:00:01 2024\n"
        "Subject: two\n"
        "\n"
        "last\n";
    // An unquoted "From " line after an empty line starts a message even in
    // a body (writers quote such lines); quoted ones lose one ">".
    auto messages = tool::splitMbox(mbox);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Subject: one\n");
    // Each quoted line loses exactly one ">", and the empty line before the "From b" separator is
    // dropped, so no blank line trails the body.
    EXPECT_EQ(messages[1], "From here\n>From there\n");
    EXPECT_EQ(messages[2], "Subject: two\n\nlast\n");
}

TEST(MboxSplit, WhatLooksLikeAMessage) {
    // The JSON case fails on the brace before its first colon, the plain-words case on the space,
    // and the last case on a colon at the start. The envelope case passes on its Received line.
    const std::pair<const char*, bool> cases[] = {
        {"Subject: x\n\nbody", true},
        {"From someone Mon Jan 1\nReceived: by x\n", true},
        {"X-Mailer:y\n", true},
        {"{\"id\": \"00001\", \"text\": \"From: x\"}", false},
        {"", false},
        {"plain words: with a colon\n", false},
        {": no name\n", false},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(tool::looksLikeMessage(bytes), expected) << bytes;
}

TEST_F(ImportTest, DirectoryMaildirAndMbox) {
    write("files/1.txt", "From x@y Thu Aug 22 13:17:22 2002\nSubject: one\n\nbody 1\n");
    write("files/2.txt", "Subject: two\n\nbody 2\n");
    write("files/2.json", "{\"not\": \"mail\"}");
    write("files/.hidden", "Subject: hidden\n\n");
    write("maildir/new/100.a", "Subject: new one\n\n");
    write("maildir/cur/101.b:2,S", "Subject: seen one\n\n");
    // tmp/ is made empty so that the directory has all three Maildir subdirectories; nothing in it
    // is imported.
    fs::create_directories(root_ / "maildir/tmp");
    write("box.mbox",
          "From a Mon Jan  1 00:00:00 2024\nSubject: m1\n\n>From quoted\n\n"
          "From b Mon Jan  1 00:00:00 2024\nSubject: m2\n\nx\n");
    write("junk.bin", "\x01\x02 binary");

    tool::MessageImporter importer(*profile_, inbox_);
    // The pattern filters only the plain directory. 2.json is left out, but the Maildir files are
    // taken though they are not *.txt, and .hidden is skipped for its leading dot.
    importer.setNamePattern("*.txt");
    importer.importSource(root_ / "files");
    importer.importSource(root_ / "maildir");
    importer.importSource(root_ / "box.mbox");
    importer.importSource(root_ / "junk.bin");
    importer.importSource(root_ / "absent");
    // The six are 1.txt, 2.txt, one file each from new/ and cur/, and two messages from the mbox.
    // junk.bin goes in as a single message and fails the header check.
    EXPECT_EQ(importer.counts().imported, 6);
    EXPECT_EQ(importer.counts().skipped, 2);  // junk.bin and the missing source

    auto bytes = inboxBytes();
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes[0], "Subject: one\n\nbody 1\n");  // envelope line dropped
    EXPECT_EQ(bytes[1], "Subject: two\n\nbody 2\n");
    // Indexes 4 and 5 are the mbox's messages: the quoted line has lost its ">", and the blank
    // line before the second separator is gone.
    EXPECT_EQ(bytes[4], "Subject: m1\n\nFrom quoted\n");
    EXPECT_EQ(bytes[5], "Subject: m2\n\nx\n");
    auto messages = profile_->messages(inbox_);
    // Only the cur/ file with S in its flags is seen; new/ files come in unseen.
    EXPECT_FALSE(messages[2].seen);
    EXPECT_TRUE(messages[3].seen);
}

TEST_F(ImportTest, FolderPaths) {
    // A store name alone resolves to the store itself and an empty path to nothing. A path under
    // the inbox fails because no such subfolder exists.
    const std::pair<std::string, bool> cases[] = {
        {store::kInboxName, true},
        {std::string(store::kDefaultStoreName) + "/" + store::kSentName, true},
        {store::kDefaultStoreName, true},
        {"없는 폴더", false},
        {"", false},
        {std::string(store::kInboxName) + "/sub", false},
    };
    for (const auto& [path, found] : cases)
        EXPECT_EQ(tool::findFolderByPath(*profile_, path).has_value(), found) << path;
}

// Runs the built tool through a shell with stderr folded into the captured text, which is why
// callers single-quote their paths. Returns the exit status, or -1 when the process did not exit
// normally.
int runTool(const std::string& arguments, std::string* output = nullptr) {
    std::string command = std::string(PELORIN_PROFILE_TOOL) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ImportTest, CommandLine) {
    std::string dir = (root_ / "made").string();
    std::string out;
    // create lists every default folder of the new profile by name.
    ASSERT_EQ(runTool("create '" + dir + "'", &out), 0) << out;
    for (const char* name : {store::kInboxName, store::kSentName, store::kDeletedName,
                             store::kDraftsName, store::kContactsName})
        EXPECT_NE(out.find(name), std::string::npos) << name;
    write("one.eml", "Subject: one\n\nx\n");
    write("bad.txt", "no header here\n");
    std::string one = (root_ / "one.eml").string();
    std::string bad = (root_ / "bad.txt").string();

    EXPECT_EQ(runTool("import '" + dir + "' '받은 편지함' '" + one + "'", &out), 0) << out;
    EXPECT_NE(out.find("imported 1 messages"), std::string::npos) << out;
    // One bad source among good ones still imports the good message, but it makes the status 1.
    EXPECT_EQ(runTool("import '" + dir + "' '받은 편지함' '" + bad + "' '" + one + "'", &out), 1);
    EXPECT_NE(out.find("not a mail message"), std::string::npos) << out;
    EXPECT_NE(out.find("imported 1 messages"), std::string::npos) << out;

    // Each of these must end in status 2: no command, create without a directory, import without a
    // source, a home with no profile, an unknown folder, a folder that cannot hold mail, and a
    // create target that is a file.
    const std::string errors[] = {
        "",
        "create",
        "import '" + dir + "' '받은 편지함'",
        "import '" + (root_ / "nothing").string() + "' '받은 편지함' '" + one + "'",
        "import '" + dir + "' '없는 폴더' '" + one + "'",
        "import '" + dir + "' '연락처' '" + one + "'",
        "create '" + one + "'",
    };
    for (const std::string& arguments : errors)
        EXPECT_EQ(runTool(arguments, &out), 2) << arguments << "\n" << out;
}

}  // namespace
