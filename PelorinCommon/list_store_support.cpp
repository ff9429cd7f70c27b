#include "PelorinCommon/list_store_support.h"

#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace pelorin::records {

namespace {
constexpr int32_t kSubscriptOutOfRange = 9;
const QString kTitle = QStringLiteral("펠로린");
}  // namespace

void raiseSubscriptOutOfRange() {
    vb::Err().Raise(kSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    throw vb::Error(kSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

void showLoadError(const QString& path) {
    gui::MsgBox(path + QStringLiteral("파일을 로드하는데 에러가 발생했습니다."), gui::vbOKOnly,
                kTitle);
}

void showSaveError(const QString& path) {
    gui::MsgBox(path + QStringLiteral("파일을 저장하는데 에러가 발생했습니다."), gui::vbOKOnly,
                kTitle);
}

}  // namespace pelorin::records
