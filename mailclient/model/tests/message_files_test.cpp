// Which files of a folder's new/ and cur/ are its messages, in what order
// mail found there for the first time is listed, and how much of a message
// file is read for its header and for the start of its body.
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/profile.h"
#include "platform/core/mail_header_limit.h"
#include "platform/testing/memory_cap.h"
#include "test_profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;
using namespace mailclient::store;
using mailclient::testing::sampleMessage;
using mailclient::testing::TempDir;

TEST(MessageFiles, RegularFilesAndLinksToThemAreMessagesAndCurWinsOverNew) {
    TempDir temp;
    createDefaultProfile(temp.path(), kDefaultStoreName);
    Profile profile(temp.path());
    FolderInfo inbox;
    for (const FolderInfo& f : profile.subFolders(profile.stores().at(0).entryId))
        if (f.name == kInboxName) inbox = f;
    auto put = [&](const std::string& file) {
        std::ofstream(inbox.dir / file) << sampleMessage(file);
    };
    put("new/b.1");
    put("cur/a.1:2,S");
    put("new/c.1");  // also in cur/, read there
    put("cur/c.1:2,RS");
    put("cur/.hidden");
    put("new/g.1");
    fs::create_directory(inbox.dir / "cur" / "d.1:2,");
    std::ofstream(temp.path() / "elsewhere") << sampleMessage("linked");
    fs::create_symlink(temp.path() / "elsewhere", inbox.dir / "new" / "e.1");
    fs::create_directory_symlink(temp.path(), inbox.dir / "new" / "f.1");
    fs::create_symlink(temp.path() / "missing", inbox.dir / "new" / "h.1");

    const auto listed = profile.messages(inbox.entryId);
    std::vector<std::string> files;
    std::vector<bool> seen;
    for (const MessageInfo& m : listed) {
        files.push_back(m.path.lexically_relative(inbox.dir).string());
        seen.push_back(m.seen);
    }
    // First seen together: listed by their unique part.
    EXPECT_EQ(files, (std::vector<std::string>{"cur/a.1:2,S", "new/b.1", "cur/c.1:2,RS", "new/e.1",
                                               "new/g.1"}));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, false}));

    // Later arrivals come after them, whatever their names; renamed ones keep their place.
    put("new/0.1");
    fs::rename(inbox.dir / "new" / "b.1", inbox.dir / "cur" / "b.1:2,S");
    const auto again = profile.messages(inbox.entryId);
    ASSERT_EQ(again.size(), 6u);
    for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(again[i].entryId, listed[i].entryId);
    EXPECT_EQ(again[1].path, inbox.dir / "cur" / "b.1:2,S");
    EXPECT_EQ(again[5].path, inbox.dir / "new" / "0.1");
}

// The header block ends at the first LF followed by LF or CR LF, wherever the
// reads of the file split that ending; a file without one is all header.
TEST(MessageFiles, HeaderBlockEndsAtTheFirstEmptyLineWhereverTheReadsSplitIt) {
    TempDir temp;
    const fs::path file = temp.path() / "mail";
    auto reference = [](const std::string& bytes) {
        const std::size_t lf = bytes.find("\n\n");
        const std::size_t crlf = bytes.find("\n\r\n");
        const std::size_t end = std::min(lf == std::string::npos ? lf : lf + 2,
                                         crlf == std::string::npos ? crlf : crlf + 3);
        return end == std::string::npos ? bytes : bytes.substr(0, end);
    };
    const std::string endings[] = {"\n\n", "\r\n\r\n", "\n\r\n", "\n\r\r\n\n", "\n"};
    // Header lengths that put the ending across the 8 KiB and 16 KiB reads.
    const std::size_t lengths[] = {0,    1,    40,   8186,  8188,  8189,
                                   8190, 8191, 8192, 16381, 16382, 16383};
    for (const std::string& ending : endings) {
        for (std::size_t length : lengths) {
            std::string header;
            while (header.size() < length) header += "X-Field: value\r\n";
            header.resize(length);
            const std::string bytes = header + ending + "body\n\nmore\r\n\r\nend";
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
            SCOPED_TRACE(::testing::Message()
                         << "length " << length << ", ending " << ::testing::PrintToString(ending));
            EXPECT_EQ(maildir::readHeaderBlock(file), reference(bytes));
        }
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "Subject: no end\r\nTo: a@b";
    EXPECT_EQ(maildir::readHeaderBlock(file), "Subject: no end\r\nTo: a@b");
}

// A header that has not ended within the limit is cut to its whole lines
// within it, and nothing after the limit is read: a sparse file of gigabytes
// without an empty line costs no more memory than that (the cap makes a
// whole read fail here instead of exhausting the machine). A header that
// ends within the limit is read as before, and so is the whole message.
TEST(MessageFiles, AHeaderThatNeverEndsIsReadUpToItsLimitOnly) {
    constexpr std::size_t kLimit = platform::kMailHeaderLimit;
    TempDir temp;
    const fs::path file = temp.path() / "mail";
    std::string lines;  // whole header lines beyond the limit
    while (lines.size() < 2 * kLimit) lines += "X-Field: value\r\n";
    std::string endsAtLimit = lines.substr(0, kLimit - 5);
    endsAtLimit.resize(endsAtLimit.rfind('\n') + 1);
    endsAtLimit += std::string(kLimit - 2 - endsAtLimit.size(), 'v') + "\n\n";
    const std::string body(3 * kLimit, 'b');
    struct Case {
        const char* name;
        std::string start;     // the file's first bytes
        uintmax_t sparseSize;  // zeros up to this size after them (0: none)
        std::string block;     // what readHeaderBlock gives
        bool cut;
    };
    const Case cases[] = {
        {"sparse file without a line end after two lines", "Subject: a\nTo: b@c\n", 4ull << 30,
         "Subject: a\nTo: b@c\n", true},
        {"sparse file without any line end", "", 4ull << 30, "", true},
        {"header lines without end", lines, 0, lines.substr(0, lines.rfind('\n', kLimit - 1) + 1),
         true},
        {"header that ends on its last byte", endsAtLimit + body, 0, endsAtLimit, false},
        {"header that ends one byte later", "x" + endsAtLimit + body, 0,
         ("x" + endsAtLimit).substr(0, ("x" + endsAtLimit).rfind('\n', kLimit - 1) + 1), true},
        {"short file without an empty line", "Subject: a\nTo: b@c", 0, "Subject: a\nTo: b@c",
         false},
    };
    testsupport::MemoryCap cap(std::size_t(256) << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.start;
        if (c.sparseSize) fs::resize_file(file, c.sparseSize);
        bool cut = !c.cut;
        EXPECT_EQ(maildir::readHeaderBlock(file, &cut), c.block);
        EXPECT_EQ(cut, c.cut);
        cut = !c.cut;
        const std::string message = maildir::readMessage(file, &cut);
        EXPECT_EQ(cut, c.cut);
        if (c.cut)
            EXPECT_EQ(message, c.block + "\n");  // the header alone, ended
        else
            EXPECT_EQ(message, c.start);
    }
}

// A message's start is its header block and as much of its body as asked
// for. Whether that was the whole file decides whether the model parses the
// bytes at hand, so it must be exact at the file's end. A file larger than
// the caller reads whole is opened with its header block read and kept open
// for the parser, unless its header never ends (the header alone then).
TEST(MessageFiles, AMessageStartHoldsTheBodyAskedForAndTellsWhetherItIsAll) {
    TempDir temp;
    const fs::path file = temp.path() / "mail";
    const std::string head = "Subject: a\r\n\r\n";
    const std::string body(100000, 'b');  // past the first reads of the file
    std::string endless;
    while (endless.size() <= platform::kMailHeaderLimit) endless += "X-Field: value\n";
    const std::string endlessBlock =
        endless.substr(0, endless.rfind('\n', platform::kMailHeaderLimit - 1) + 1);
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t bodyBytes;
        std::string start;
        bool whole, cut;
    };
    const Case cases[] = {
        {"body shorter than asked", head + "xyz", 10, head + "xyz", true, false},
        {"body as long as asked", head + body, body.size(), head + body, true, false},
        {"body a byte longer than asked", head + body + "c", body.size(), head + body, false,
         false},
        {"none of the body asked", head + "xyz", 0, head, false, false},
        {"no empty line", "Subject: a\r\n", 10, "Subject: a\r\n", true, false},
        {"header that never ends", endless, 10, endlessBlock + "\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        bool whole = !c.whole, cut = !c.cut;
        EXPECT_EQ(maildir::readMessageStart(file, c.bodyBytes, &cut, &whole), c.start);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(cut, c.cut);
    }

    struct Opened {
        const char* name;
        std::string bytes;
        std::uintmax_t wholeUpTo;
        std::string read;  // what openMessage gives as bytes
        bool kept, cut;
    };
    const Opened opens[] = {
        {"small file", head + body, 1 << 20, head + body, false, false},
        {"large file", head + body, 50, head, true, false},
        {"large file without an empty line", "Subject: " + body, 50, "Subject: " + body, false,
         false},
        {"large file whose header never ends", endless, 50, endlessBlock + "\n", false, true},
    };
    for (const Opened& o : opens) {
        SCOPED_TRACE(o.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << o.bytes;
        const maildir::OpenedMessage opened = maildir::openMessage(file, o.wholeUpTo);
        EXPECT_EQ(opened.bytes, o.read);
        EXPECT_EQ(opened.cut, o.cut);
        EXPECT_EQ(opened.fd >= 0, o.kept);
        if (opened.fd < 0) continue;
        std::string start(head.size(), '\0');
        EXPECT_EQ(::pread(opened.fd, start.data(), start.size(), 0), ssize_t(start.size()));
        EXPECT_EQ(start, head);  // the file itself, which the parser reads from its start
        ::close(opened.fd);
    }
}
