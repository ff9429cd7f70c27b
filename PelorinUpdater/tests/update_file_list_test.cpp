// The update file list: what a remote list may hold, which files an update
// takes, and the local list it records.
#include "PelorinUpdater/update_file_list.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// 64 hex characters, the length of a SHA-256 digest written in hex. It is all lowercase, so the
// check at the end, which feeds in the uppercased digest, shows that a parsed digest comes back in
// lowercase.
const QString kDigest = QString(64, u'a');

// Builds a remote list: the header line, the list version "2026.12", then the given file lines,
// all joined by CRLF. No line break follows the last file line, so the parser must take a final
// line that has no terminator.
QString list(const QStringList& fileLines) {
    return "[PELORIN]\r\n2026.12\r\n" + fileLines.join("\r\n");
}

// Worked case: in "files, blanks and comments" only "a.so/3/" and "b/2/sub/EXE" are files, while
// the whitespace-only line, the "//" line and the trailing empty line count for nothing. That
// gives 2.
TEST(UpdateFileList, ReadsEntriesAndRefusesListsThatAreNotOnes) {
    struct Case {
        const char* name;
        QString text;
        int files;  // -1: the list fails
    };
    // f0 to f30 make 31 one-version files and thirtyTwo adds f31. The two lists place the accepted
    // limit exactly between 31 and 32 files.
    QStringList thirtyOne, thirtyTwo;
    for (int i = 0; i < 31; ++i) thirtyOne << QStringLiteral("f%1/1/").arg(i);
    thirtyTwo = thirtyOne;
    thirtyTwo << "f31/1/";
    // Fields as the cases use them are name/version/folder/kind/digest. So "a/1//exe/" has an
    // empty folder, the kind "exe" and an empty digest. Backslashes in a folder count as
    // separators, which is why "sub\..\.." and "\etc" are refused like "../x".
    const Case cases[] = {
        {"files, blanks and comments", list({"a.so/3/", "  ", "// note", "b/2/sub/EXE", ""}), 2},
        {"digest as a fifth field", list({"a/1//exe/" + kDigest}), 1},
        {"empty digest field", list({"a/1//exe/"}), 1},
        {"31 files", list(thirtyOne), 31},
        {"32 files", list(thirtyTwo), -1},
        {"a line of two parts", list({"a/1/", "b/2"}), -1},
        {"first line in another case", "[pelorin]\r\n1\r\na/1/", -1},
        {"no version line", "[PELORIN]", -1},
        {"name going up", list({"../x/1/"}), -1},
        {"folder going up", list({"x/1/sub\\..\\.."}), -1},
        {"absolute folder", list({"x/1/\\etc"}), -1},
        {"digest too short", list({"a/1//exe/abc"}), -1},
        // Sizes beyond any real list: refused, so nothing of them is stored.
        {"list version of 65 characters", "[PELORIN]\r\n" + QString(65, u'9') + "\r\na/1/", -1},
        {"file version of 65 characters", list({"a/" + QString(65, u'9') + "/"}), -1},
        {"list of 100,000 characters of comments", list({"a/1/", "//" + QString(100000, u'-')}),
         -1},
    };
    // A case that must fail skips the version and count checks. Every message carries the case
    // name, so a failing row can be told apart.
    for (const Case& c : cases) {
        const auto parsed = ParseUpdateList(c.text);
        if (c.files < 0) {
            EXPECT_FALSE(parsed.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed->Version, "2026.12") << c.name;
        EXPECT_EQ(static_cast<int>(parsed->Files.size()), c.files) << c.name;
    }
    // A line with only a name and version leaves Folder and Kind empty. "sub\lib" comes back as
    // "sub/lib", Kind keeps its case "EXE", and the uppercase digest equals the lowercase kDigest.
    const auto parsed = ParseUpdateList(list({"a.so/3/", "b/2/sub\\lib/EXE/" + kDigest.toUpper()}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Files[0].Folder, "");
    EXPECT_EQ(parsed->Files[0].Kind, "");
    EXPECT_EQ(parsed->Files[1].Folder, "sub/lib");
    EXPECT_EQ(parsed->Files[1].Kind, "EXE");
    EXPECT_EQ(parsed->Files[1].Sha256, kDigest);
}

// A file needs updating when it is not installed or its version differs as text. "2" against "10"
// updates, but "1" against an installed "3" does not. Saved entries follow the remote order. Each
// takes the remote version when updated and the installed one when kept, so "older" records "3".
// Installed files absent from the remote list, such as "gone", are dropped.
TEST(UpdateFileList, ComparesVersionsAsTextAndRecordsWhatIsKept) {
    auto remote = *ParseUpdateList(list({"same/5/", "text/2/", "older/1/", "new/1/"}));
    const std::vector<InstalledFile> installed = {
        {"gone", "9"}, {"same", "5"}, {"text", "10"}, {"older", "3"}};
    const auto save = CompareLists(remote, installed);
    EXPECT_FALSE(remote.Files[0].NeedsUpdate);
    EXPECT_TRUE(remote.Files[1].NeedsUpdate);  // "2" is after "10" as text
    EXPECT_FALSE(remote.Files[2].NeedsUpdate);
    EXPECT_TRUE(remote.Files[3].NeedsUpdate);
    EXPECT_EQ(CountNeedingUpdate(remote), 2);
    ASSERT_EQ(save.size(), 4u);  // "gone" is dropped
    const std::pair<QString, QString> expected[] = {
        {"same", "5"}, {"text", "2"}, {"older", "3"}, {"new", "1"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(save[i].Name, expected[i].first) << i;
        EXPECT_EQ(save[i].Version, expected[i].second) << i;
    }
}

// A missing file loads as an empty list. The round trip includes a non-ASCII name. The appended
// "broken" line has no slash, so reading stops there and "c/3" after it is never read.
TEST(UpdateFileList, LocalListRoundTripsAndStopsAtALineWithoutSlash) {
    QTemporaryDir dir;
    const QString path = dir.filePath("update.dat");
    EXPECT_TRUE(LoadFileVersion(path).empty());
    ASSERT_TRUE(SaveFileVersion(path, {{"a", "1"}, {"필터.dat", "2"}}));
    const auto read = LoadFileVersion(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].Name, "필터.dat");
    EXPECT_EQ(read[1].Version, "2");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("broken\r\nc/3\r\n");
    f.close();
    EXPECT_EQ(LoadFileVersion(path).size(), 2u);
}

// 200 entries of "fileN.dll/2" come to about 2,900 bytes as name/version lines. That is well past
// the child's 1,024-byte file size limit.
TEST(UpdateFileList, ASaveThatRunsOutOfSpaceKeepsTheOldLocalList) {
    // The child may write no more than 1 KB to a file, as on a full disk.
    QTemporaryDir dir;
    const QString path = dir.filePath("update.dat");
    ASSERT_TRUE(SaveFileVersion(path, {{"a", "1"}}));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    std::vector<InstalledFile> many;
    for (int i = 0; i < 200; ++i) many.push_back({QStringLiteral("file%1.dll").arg(i), "2"});

    // Forking confines the size limit to the child, so the parent can still read and compare the
    // file afterwards.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{1024, 1024};
        // SIGXFSZ is ignored so that writing past the limit returns an error instead of killing
        // the child.
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        // _exit keeps the child from running the rest of the test and the QTemporaryDir
        // destructor, which would delete the folder the parent still checks. Exit code 1 means the
        // save wrongly claimed success.
        _exit(SaveFileVersion(path, many) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WIFEXITED rules out a child ended by a signal, whose status would carry no exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
}

}  // namespace
