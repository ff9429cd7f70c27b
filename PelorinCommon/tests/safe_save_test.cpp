// The whole-file save that every data file of the add-in goes through: what
// it keeps of the old file (its permissions), what it never follows (a
// symbolic link put in the file's place), and the new files that a killed
// save left behind, which the next save removes.
#include "PelorinCommon/safe_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "PelorinCommon/tests/record_bytes.h"

using namespace testbytes;

namespace {

// The id of a process that has ended (and been reaped).
pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(SaveFileWhole, ReplacesTheFileKeepingItsPermissionsAndNeverFollowsALink) {
    QTemporaryDir dir;
    const QString path = dir.filePath("email.dat");
    writeFile(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(pelorin::SaveFileWhole(path, "new bytes"));
    EXPECT_EQ(readFile(path), QByteArray("new bytes"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A link in the file's place is replaced by the file; its target stays.
    const QString elsewhere = dir.filePath("elsewhere.txt");
    writeFile(elsewhere, "not ours");
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(elsewhere, path));
    ASSERT_TRUE(pelorin::SaveFileWhole(path, "list"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readFile(path), QByteArray("list"));
    EXPECT_EQ(readFile(elsewhere), QByteArray("not ours"));
    EXPECT_EQ(QDir(dir.path()).entryList({"*.new*"}, QDir::Files), QStringList());
}

TEST(SaveFileWhole, RemovesTheNewFilesOfAKilledSaveButNotThoseOfARunningOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("filter.dat");
    const QString killed = path + QStringLiteral(".new%1-3").arg(endedProcess());
    const QString running = path + QStringLiteral(".new%1-9").arg(::getpid());
    const QString otherFile = dir.filePath("email.dat.new%1-1").arg(endedProcess());
    for (const QString& leftover : {killed, running, otherFile}) writeFile(leftover, "half");

    ASSERT_TRUE(pelorin::SaveFileWhole(path, "rules"));
    EXPECT_EQ(readFile(path), QByteArray("rules"));
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(running));
    // Only the saved file's own leftovers are its business.
    EXPECT_TRUE(QFileInfo::exists(otherFile));
}

}  // namespace
