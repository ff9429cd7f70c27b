#include "PelorinOutlook/settings/warning_option_form.h"

#include <exception>
#include <optional>

#include "PelorinCommon/native_exports.h"
#include "PelorinControl/pl_image_button.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/settings/page_controls.h"
#include "platform/gui/background_call.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"
#include "ui_warning_option_form.h"

namespace settings {
namespace {

const QString kNumbersOnly = QStringLiteral("숫자만 넣어주세요.");

// The port box's text as the 16-bit port setting; nothing when it is no
// port number. Ports above 32767 are kept by their 16 bits (the setting is a
// signed 16-bit number; the sender reads it back as the unsigned port).
std::optional<int16_t> portOf(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535) return std::nullopt;
    return int16_t(uint16_t(port));
}

// The box's lines (bare LF, as the text box gives them) with the CR LF line
// ends of "warn.dat" and of the mail sent.
QString withCrLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.replace(QStringLiteral("\n"), vb::vbCrLf);
}

}  // namespace

WarningOptionForm::WarningOptionForm()
    : SettingsPage(QStringLiteral("M_Option_Warn"), forms::WarningOptionFormId),
      ui(std::make_unique<Ui::WarningOptionForm>()),
      serverTest_(new gui::BackgroundCall(this)) {
    // The native library is found by name beside the add-in.
    host::ChangeToAppFolder();
    ui->setupUi(pageArea());
    LoadFrame();
    GetWarnMailOption();
    MailFormChanged();
    connect(ui->optError, &QRadioButton::toggled, this, &WarningOptionForm::MailFormChanged);
    connect(ui->tbPort, &QLineEdit::textChanged, this, &WarningOptionForm::tbPort_Change);
    connect(ui->cmdConnect, &PelorinControl::PLImageButton::Click, this,
            &WarningOptionForm::cmdConnect_Click);
    connect(serverTest_, &gui::BackgroundCall::finished, this,
            &WarningOptionForm::ServerTestFinished);
}

WarningOptionForm::~WarningOptionForm() = default;

void WarningOptionForm::ShowPage() {
    showBesideMainForm();
}

void WarningOptionForm::GetWarnMailOption() {
    const QSignalBlocker quiet(ui->tbPort);
    ui->tbSmtp->setText(engine::Option_Mail_Smtp);
    ui->tbPort->setText(QString::number(uint16_t(engine::Option_Mail_Port)));
    (engine::Option_Mail_Default != 0 ? ui->optError : ui->optWarn)->setChecked(true);
    ui->tbSubject->setText(engine::WarnMailSubject);
    ui->tbContent->setPlainText(engine::WarnMailBody);
    shownBody_ = ui->tbContent->toPlainText();
    SetBox(ui->cbInnerMail, engine::Option_Warn_Inner);
}

void WarningOptionForm::SetWarnMailOption() {
    engine::Option_Mail_Smtp = ui->tbSmtp->text();
    // A blank port keeps the stored one; so does a text that is no port,
    // which is refused rather than stored as a wrong number.
    if (!ui->tbPort->text().trimmed().isEmpty()) {
        if (const auto port = portOf(ui->tbPort->text()))
            engine::Option_Mail_Port = *port;
        else
            gui::MsgBox(kNumbersOnly, gui::vbOKOnly, QString(), this);
    }
    engine::Option_Mail_Default = ui->optWarn->isChecked() ? 0 : 1;
    engine::WarnMailSubject = ui->tbSubject->text();
    const QString body = ui->tbContent->toPlainText();
    if (body != shownBody_) engine::WarnMailBody = withCrLf(body);
    engine::Option_Warn_Inner = BoxValue(ui->cbInnerMail);
}

void WarningOptionForm::MailFormChanged() {
    const bool ownText = ui->optWarn->isChecked();
    ui->cbInnerMail->setEnabled(ownText);
    ui->tbSubject->setEnabled(ownText);
    ui->tbContent->setEnabled(ownText);
}

void WarningOptionForm::tbPort_Change() {
    const QString text = ui->tbPort->text();
    bool numeric = false;
    text.trimmed().toDouble(&numeric);
    if (!text.isEmpty() && !numeric) gui::MsgBox(kNumbersOnly, gui::vbOKOnly, QString(), this);
}

void WarningOptionForm::cmdConnect_Click() {
    if (serverTest_->isRunning()) return;
    try {
        bool ok = false;
        const int32_t port = ui->tbPort->text().trimmed().toInt(&ok);
        if (!ok) throw vb::Error(13, QStringLiteral("Type mismatch"));
        // The test runs beside the interface thread, so a server that never
        // completes the connection holds neither this page nor the client;
        // the page takes no input until the result is told.
        const QString server = ui->tbSmtp->text();
        setEnabled(false);
        setCursor(Qt::BusyCursor);
        serverTest_->start([server, port] { return native::MailServerTest(server, port); });
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowErrorText(QStringLiteral("서버 테스트에 실패했습니다."));
    }
}

void WarningOptionForm::ServerTestFinished(int32_t result) {
    setEnabled(true);
    unsetCursor();
    try {
        serverTest_->rethrowError();
    } catch (const std::exception& e) {
        vb::recordError(e);
        engine::ShowErrorText(QStringLiteral("서버 테스트에 실패했습니다."));
        return;
    }
    gui::MsgBox(result == 1 ? QStringLiteral("서버 테스트에 성공했습니다.")
                            : QStringLiteral("서버에 접속할 수 없었습니다."),
                gui::vbOKOnly, QString(), this);
}

void WarningOptionForm::WriteStored() {
    // The values, and the text in "warn.dat".
    engine::SaveWarnMailOptions();
}

}  // namespace settings
