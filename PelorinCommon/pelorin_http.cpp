#include "PelorinCommon/pelorin_http.h"

#include <QThread>

#include "platform/core/codepage.h"
#include "platform/gui/message_box_service.h"
#include "platform/gui/nested_events.h"
#include "platform/vb/vb.h"

namespace {
constexpr int32_t kChunkSize = 1024;
// A page of text: the notice, the update-info text.
constexpr qint64 kPageSizeLimit = 1024 * 1024;
constexpr int32_t kPageDeadline = 60;
}  // namespace

PelorinHttp::PelorinHttp() : Trans(std::make_unique<InternetTransfer>()) {
    Trans->MaxBodySize = kPageSizeLimit;
    Trans->Deadline = kPageDeadline;
    QObject::connect(Trans.get(), &InternetTransfer::StateChanged,
                     [this](int16_t State) { Trans_StateChanged(State); });
}

PelorinHttp::~PelorinHttp() = default;

QString PelorinHttp::ExecuteUrl(const QString& URL) {
    error_ = false;
    body_.clear();
    try {
        Trans->Execute(URL);
        WaitForTransfer();
    } catch (const std::exception& e) {
        vb::recordError(e);
        return QString();
    }
    if (error_) return QString();
    // The whole body is decoded at once, so a double-byte character split
    // between two chunks stays whole.
    const std::string charset = Trans->ResponseCharset().toStdString();
    return QString::fromStdString(platform::codepage::decodeToUtf8(
        charset, std::string_view(body_.constData(), static_cast<size_t>(body_.size()))));
}

void PelorinHttp::Trans_StateChanged(int16_t State) {
    if (State != InternetTransfer::icResponseCompleted) return;
    try {
        for (;;) {
            const QByteArray chunk = Trans->GetChunk(kChunkSize);
            if (chunk.isEmpty()) break;
            body_ += chunk;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
        error_ = true;
        Trans->Cancel();
    }
}

void PelorinHttp::WaitForTransfer() {
    while (Trans->StillExecuting()) {
        if (gui::quitPending()) {
            // The program is quitting: no page is worth holding it up.
            Trans->Cancel();
            error_ = true;
            return;
        }
        gui::DoEvents();
        // Yields the processor between two rounds of events instead of spinning.
        if (Trans->StillExecuting()) QThread::usleep(500);
    }
}
