// List files written in the background (the hit counters while mail is
// judged) beside saves made at once (an edit, the shut-down): the newest
// bytes end up in the file whatever order the writes run in, and a failed
// background write is told like any other.
#include "PelorinCommon/list_file_writer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "PelorinCommon/pelorin_email.h"
#include "platform/gui/message_box_service.h"

namespace {

using namespace pelorin::records;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ListFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }

    // Runs the completions the background thread posted.
    void settle() {
        waitForBackgroundWrites();
        QCoreApplication::processEvents();
    }

    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
    QTemporaryDir dir;
    QString path = dir.filePath("email.dat");
};

TEST_F(ListFileWriterTest, OlderBytesWrittenLaterNeverReplaceNewerOnes) {
    const uint64_t older = takeTurn();
    const uint64_t newer = takeTurn();
    ASSERT_TRUE(writeInTurn(path, "newer", newer));
    std::vector<bool> done;
    writeInBackground(path, "older", older, [&](bool written) { done.push_back(written); });
    settle();
    EXPECT_EQ(readAll(path), "newer");
    EXPECT_EQ(done, std::vector<bool>{true});

    // In turn, a background write replaces what an earlier save wrote.
    writeInBackground(path, "newest", takeTurn(), nullptr);
    settle();
    EXPECT_EQ(readAll(path), "newest");
}

// The address list's counts go out in the background while the user's edit
// is saved at once: the edit is in the file, and so are the counts.
TEST_F(ListFileWriterTest, AnEditSavedAtOnceKeepsTheCountsWrittenBeforeIt) {
    gui::ScriptedMessageBoxes boxes;
    PelorinEmail list;
    list.InitPelorinEmail(path);
    list.LoadEmailFile();
    list.AddEmailData("kim@example.com", 1, 0);
    list.MoveFirst();
    ASSERT_TRUE(list.GetNextData());
    list.AddCurrentCount();
    list.SaveEmailFileInBackground();
    list.AddEmailData("lee@example.com", 0, 0);
    list.SaveEmailFile();
    settle();

    PelorinEmail reread;
    reread.InitPelorinEmail(path);
    reread.LoadEmailFile();
    QStringList entries;
    reread.MoveFirst();
    while (reread.GetNextData())
        entries << reread.Filter_Email() + QString::number(reread.Filter_Count());
    EXPECT_EQ(entries, (QStringList{"kim@example.com1", "lee@example.com0"}));
    EXPECT_TRUE(boxes.failures().isEmpty()) << boxes.failures().join(u'\n').toStdString();
}

TEST_F(ListFileWriterTest, AFailedBackgroundWriteIsToldInTheMainThread) {
    gui::ScriptedMessageBoxes boxes;
    PelorinEmail list;
    list.InitPelorinEmail(path);
    list.LoadEmailFile();
    list.AddEmailData("kim@example.com", 1, 0);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(path).fileName()));
    boxes.expect(gui::vbOK, path + QStringLiteral("파일을 저장하는데 에러가 발생했습니다."));
    list.SaveEmailFileInBackground();
    settle();
    EXPECT_TRUE(boxes.failures().isEmpty()) << boxes.failures().join(u'\n').toStdString();
    EXPECT_EQ(boxes.shown().size(), 1u);
}

}  // namespace
