/*
 * Turns save errors into the user's text and decides where it goes. While a SaveFailureBox is
 * open, lines gather in the innermost box and rise to the outermost, which shows them together
 * when it ends. Otherwise tell shows a box once per file or registry until a Note call clears it.
 * Boxes form a stack through openBox and outer_, so they must end in reverse order of creation.
 */
#include "PelorinCommon/save_failures.h"

#include <QSet>
#include <cerrno>
#include <cstring>
#include <exception>

#include "PelorinCommon/message_box_title.h"
#include "platform/core/registry.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace pelorin {
namespace {

// The innermost open box, or null; each box's outer_ holds the one it replaced.
SaveFailureBox* openBox = nullptr;

// What failed on its own and was told, until it is saved again.
QSet<QString>& toldFailures() {
    static QSet<QString> told;
    return told;
}

// The registry's key in the told set, beside the file paths.
const QString kRegistry = QStringLiteral("<registry>");

void tell(const QString& what, const QString& line) {
    // Told in the action's box; a failure that follows on its own is new.
    if (SaveFailureBox::List(line)) {
        toldFailures().insert(what);
        return;
    }
    // A full disk failing the hit counters twice shows one box; once NoteFileSaved removes the
    // path, the next failure shows again.
    if (toldFailures().contains(what)) return;
    toldFailures().insert(what);
    gui::MsgBox(line, gui::vbOKOnly, kMessageBoxTitle);
}

}  // namespace

QString SaveFailureCause(int error) {
    switch (error) {
        case 0:
            return {};
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("디스크 공간이 부족합니다.");
        case EACCES:
        case EPERM:
        case EROFS:
            return QStringLiteral("권한이 없습니다.");
        default:
            return QStringLiteral("시스템 오류: %1")
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

namespace {
QString withCause(const QString& message, int error) {
    const QString cause = SaveFailureCause(error);
    return cause.isEmpty() ? message : message + u' ' + cause;
}
}  // namespace

QString FileSaveFailureText(const QString& path, int error) {
    return withCause(path + QStringLiteral("파일을 저장하는데 에러가 발생했습니다."), error);
}

QString RegistrySaveFailureText(int32_t result) {
    // Registry codes map onto errno values so that SaveFailureCause serves both; any other result,
    // such as ERROR_WRITE_FAULT, becomes EIO and gets the system's text.
    const int error = result == platform::ERROR_DISK_FULL       ? ENOSPC
                      : result == platform::ERROR_ACCESS_DENIED ? EACCES
                                                                : EIO;
    return withCause(QStringLiteral("펠로린 설정을 레지스트리에 저장하는데 에러가 발생했습니다."),
                     error);
}

SaveFailureBox::SaveFailureBox() : outer_(openBox) {
    openBox = this;
}

SaveFailureBox::~SaveFailureBox() {
    // The outer box is restored first, so List below adds to it, passing lines up one level at a
    // time.
    openBox = outer_;
    if (lines_.isEmpty()) return;
    if (outer_) {
        for (const QString& line : lines_) List(line);
        return;
    }
    try {
        // An empty line between them: the box wraps the long lines of a path.
        gui::MsgBox(lines_.join(vb::vbCrLf + vb::vbCrLf), gui::vbOKOnly, kMessageBoxTitle);
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

bool SaveFailureBox::List(const QString& line) {
    if (!openBox) return false;
    // Duplicates are dropped, so a path that fails twice in one action is listed once.
    if (!openBox->lines_.contains(line)) openBox->lines_ << line;
    return true;
}

void TellFileSaveFailed(const QString& path, int error) {
    tell(path, FileSaveFailureText(path, error));
}

void NoteFileSaved(const QString& path) {
    toldFailures().remove(path);
}

void TellRegistrySaveFailed(int32_t result) {
    tell(kRegistry, RegistrySaveFailureText(result));
}

void NoteRegistrySaved() {
    toldFailures().remove(kRegistry);
}

}  // namespace pelorin
