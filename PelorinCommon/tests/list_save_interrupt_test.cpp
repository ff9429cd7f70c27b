// A save that dies half-way must leave the previous list file as it was. The
// child process that saves gets a file-size limit below the new file's size:
// the kernel kills it (SIGXFSZ) in the middle of writing, or, with the signal
// ignored, the write fails as on a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinCommon/tests/record_bytes.h"
#include "platform/gui/message_box_service.h"

using namespace testbytes;

namespace {

constexpr rlim_t kLimit = 64 * 1024;
constexpr int kBoxesWrong = 3;

QByteArray bigEmailFile() {
    QByteArray file = le32(0) + le32(3000);
    for (int i = 1; i <= 3000; ++i) {
        file += le32(i) + byte(i % 2) + text(QString("사용자%1@example.kr").arg(i), 100) + le32(i);
    }
    return file;
}

QByteArray bigFilterFile() {
    QByteArray file = text("1", 10) + le32(300);
    for (int i = 1; i <= 300; ++i) {
        file += le32(i) + byte(0) + byte(0) + text("1", 40) + text(QString("광고%1").arg(i), 120) +
                byte(1) + text("", 40) + text("", 120) + byte(0) + byte(0) + text("1", 200) +
                text("", 40) + le16(0) + le16(-1) + le16(0) + le32(0);
    }
    return file;
}

// Loads `file` into a store, changes it, and saves it in a child process with
// the file-size limit. Returns the child's wait status.
int saveInChild(const QString& path, bool rulesFile, bool ignoreSizeSignal) {
    PelorinEmail emails;
    PelorinFilter rules;
    if (rulesFile) {
        rules.InitPelorinFilter(path);
        rules.LoadFilterFile();
        rules.SetCountByNumber(0, 99);
    } else {
        emails.InitPelorinEmail(path);
        emails.LoadEmailFile();
        emails.SetCountByNumber(0, 99);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{kLimit, kLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, ignoreSizeSignal ? SIG_IGN : SIG_DFL);
        gui::ScriptedMessageBoxes boxes;
        boxes.expect(gui::vbOK, path + QStringLiteral("파일을 저장하는데 에러가 발생했습니다."));
        rulesFile ? rules.SaveFilterFile() : emails.SaveEmailFile();
        _exit(boxes.failures().isEmpty() ? 0 : kBoxesWrong);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(ListSaveInterruptTest, PreviousFileSurvivesASaveThatDiesOrFails) {
    struct Case {
        const char* name;
        bool rulesFile;
        bool ignoreSizeSignal;
    };
    const Case cases[] = {
        {"address list, killed while writing", false, false},
        {"address list, write fails", false, true},
        {"rule list, killed while writing", true, false},
        {"rule list, write fails", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("list.dat");
        const QByteArray previous = c.rulesFile ? bigFilterFile() : bigEmailFile();
        ASSERT_GT(static_cast<rlim_t>(previous.size()), kLimit);
        writeFile(path, previous);

        const int status = saveInChild(path, c.rulesFile, c.ignoreSizeSignal);
        if (c.ignoreSizeSignal) {
            // The failure was reported with the save-error box, as a full disk is.
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        }
        EXPECT_TRUE(readFile(path) == previous);
    }
}

}  // namespace
