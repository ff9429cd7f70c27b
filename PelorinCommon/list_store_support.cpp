/*
 * Holds the helpers that both list stores share: a process-wide revision counter, the subscript
 * run-time error, and the load-error boxes. One of these boxes first renames a damaged file out of
 * the way and reports its new name.
 */
#include "PelorinCommon/list_store_support.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <atomic>

#include "PelorinCommon/message_box_title.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace pelorin::records {

namespace {
constexpr int32_t kSubscriptOutOfRange = 9;
}  // namespace

uint64_t nextRevision() {
    // Atomic, so stores on different threads never get the same stamp; the first stamp is 1.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

void raiseSubscriptOutOfRange() {
    vb::Err().Raise(kSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    // The throw makes the function end here whatever Raise does, as its [[noreturn]] declaration
    // requires.
    throw vb::Error(kSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

void showLoadError(const QString& path) {
    gui::MsgBox(path + QStringLiteral("파일을 로드하는데 에러가 발생했습니다."), gui::vbOKOnly,
                kMessageBoxTitle);
}

QString moveAsideDamaged(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    const QString stem = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    // A taken name gets "-2", "-3" and so on appended until a free one is found. For example, two
    // failures in the same second give the stem and then the stem with "-2".
    for (int n = 2; QFileInfo::exists(target); ++n) target = stem + QStringLiteral("-%1").arg(n);
    // Returns "" also when the rename fails; the box then leaves out where the file went.
    return QFile::rename(path, target) ? target : QString();
}

void showLoadErrorMovedAside(const QString& path, const QString& keptAs) {
    QString text = path + QStringLiteral("파일을 로드하는데 에러가 발생했습니다.");
    if (!keptAs.isEmpty())
        text += QStringLiteral("\r\n읽지 못한 파일은 %1(으)로 옮겨 두었습니다.").arg(keptAs);
    gui::MsgBox(text, gui::vbOKOnly, kMessageBoxTitle);
}

void keepDamagedFileAside(const QString& path, int recordsKept) {
    const QString keptAs = moveAsideDamaged(path);
    QString text = path + QStringLiteral("파일을 로드하는데 에러가 발생했습니다.") +
                   QStringLiteral("\r\n파일이 손상되어 손상된 곳 앞의 항목 %1개만 불러왔습니다.")
                       .arg(recordsKept);
    if (!keptAs.isEmpty())
        text += QStringLiteral("\r\n손상된 파일은 %1(으)로 옮겨 두었습니다.").arg(keptAs);
    gui::MsgBox(text, gui::vbOKOnly, kMessageBoxTitle);
}

}  // namespace pelorin::records
