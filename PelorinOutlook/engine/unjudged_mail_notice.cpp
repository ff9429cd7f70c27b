#include "PelorinOutlook/engine/unjudged_mail_notice.h"

#include "PelorinCommon/message_box_title.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace engine {
namespace {

using pelorin::kMessageBoxTitle;

struct NoticeState {
    bool told = false;
    QString cause;
};

NoticeState& state() {
    static NoticeState instance;
    return instance;
}

}  // namespace

QString UnjudgedMailText(const QString& cause) {
    QString text = QStringLiteral("새 메일의 검사 결과를 메일에 적용하지 못하고 있습니다.");
    if (!cause.isEmpty()) text += u' ' + cause;
    return text + vb::vbCrLf +
           QStringLiteral(
               "검사하지 못한 메일은 있던 폴더에 그대로 두었다가, 원인이 해결되면 "
               "다시 검사합니다.");
}

void NoteMailJudged() {
    NoticeState& s = state();
    s.told = false;
    s.cause.clear();
}

void NoteMailUnjudged(const QString& cause) {
    if (!cause.isEmpty()) state().cause = cause;
}

void NoteRetryFailed() {
    NoticeState& s = state();
    if (s.told) return;
    // Set before the box: a retry that fails while it is shown (its event
    // loop runs) does not put up a second one.
    s.told = true;
    gui::MsgBox(UnjudgedMailText(s.cause), gui::vbOKOnly, kMessageBoxTitle);
}

}  // namespace engine
