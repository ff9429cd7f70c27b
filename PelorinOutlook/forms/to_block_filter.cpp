/*
 * Fills and runs the subject-block dialog. ShowToSpamMail copies the stored choices into the check
 * boxes, classifies the subject's language to decide whether the language proposal is shown and
 * which rule it stands for, then waits modally. The class travels from ShowToSpamMail to
 * cmdOK_Click as text in the proposal box's Tag property. Only cmdOK_Click writes settings: it
 * saves the language switch and the UI options at once and leaves the cut subject in m_Subject for
 * the caller. Cancel changes nothing.
 */
#include "PelorinOutlook/forms/to_block_filter.h"

#include "PelorinCommon/check_box_value.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/special_filter.h"
#include "platform/gui/modal_dialog.h"
#include "platform/vb/vb.h"
#include "ui_to_block_filter.h"

namespace forms {
namespace {

// m_Subject keeps at most this many UTF-16 units, or one less when the cut would split a surrogate
// pair.
constexpr int kSubjectLength = 20;

// The proposal shown for each subject class 1 to 4.
QString proposalOf(int16_t subjectClass) {
    // Any other class, the Korean-or-empty one included, gets an empty text.
    switch (subjectClass) {
        case engine::SubjectNoKorean:
            return QStringLiteral("제목에 한글이 없습니다.앞으로 이런메일을 차단합니다.");
        case engine::SubjectAsciiOnly:
            return QStringLiteral("제목에 영문만 있습니다.앞으로 이런메일을 차단합니다.");
        case engine::SubjectJapanese:
            return QStringLiteral("제목에 일본어가 있습니다.앞으로 이런메일을 차단합니다.");
        case engine::SubjectChinese:
            return QStringLiteral("제목에 중국어가 있습니다.앞으로 이런메일을 차단합니다.");
        default:
            return QString();
    }
}

// The switch that a ticked proposal of the class turns on.
engine::VbBool* switchOf(int subjectClass) {
    // A Tag that matches none of the four classes gives null, so OK then switches no language rule
    // on.
    switch (subjectClass) {
        case engine::SubjectNoKorean:
            return &engine::Option_SFilter_NoKorean;
        case engine::SubjectAsciiOnly:
            return &engine::Option_SFilter_English;
        case engine::SubjectJapanese:
            return &engine::Option_SFilter_Japanese;
        case engine::SubjectChinese:
            return &engine::Option_SFilter_Chinese;
        default:
            return nullptr;
    }
}

// The first `length` characters, never ending on half a surrogate pair.
QString leftCharacters(const QString& text, int length) {
    // For example, with length 20, if index 19 is the high half of a pair, 19 units are kept and
    // the pair is dropped whole. A text of 20 units or fewer is returned as it is.
    if (text.size() > length && text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}

}  // namespace

ToBlockFilter::ToBlockFilter(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ToBlockFilter>()) {
    ui->setupUi(this);
    connect(ui->cmdOK, &PelorinControl::PLImageButton::Click, this, &ToBlockFilter::cmdOK_Click);
    connect(ui->cmdCancel, &PelorinControl::PLImageButton::Click, this,
            &ToBlockFilter::cmdCancel_Click);
    // The boxes are filled once here, and again on every ShowToSpamMail.
    loadSettings();
}

ToBlockFilter::~ToBlockFilter() = default;

void ToBlockFilter::loadSettings() {
    DataModule::SetCheckValue(ui->cbSubject, engine::Option_ToBlock_Subject);
    DataModule::SetCheckValue(ui->cbEmail, engine::Option_ToBlock_Email);
    ui->cbSpecial->setChecked(false);
    ui->cbDontAsk->setChecked(false);
}

int16_t ToBlockFilter::ShowToSpamMail(std::shared_ptr<mailclient::model::MailItem> mail,
                                      const QString& subject, const QString& email) {
    // The boxes are reloaded on each call so that ticks left from a cancelled showing do not carry
    // over.
    loadSettings();
    mail_ = std::move(mail);
    // Clearing this means a Cancel leaves m_Subject empty instead of holding the previous OK's
    // subject.
    m_Subject.clear();
    ui->tbSubject->setText(subject);
    ui->tbEmail->setText(email);
    const int16_t subjectClass = engine::GetSubjectLanguage(subject);
    // The class is stored on the box as text; cmdOK_Click reads it back to pick the switch.
    ui->cbSpecial->setProperty("Tag", QString::number(subjectClass));
    ui->cbSpecial->setText(proposalOf(subjectClass));
    ui->cbSpecial->setVisible(subjectClass != engine::SubjectKoreanOrEmpty);
    // The dialog is resized to fit the proposal's text and to whether the box is shown.
    adjustSize();
    ui->tbSubject->setFocus();

    const int result = gui::ShowModal(this, QDialog::Rejected);
    mail_.reset();  // the kept mail item goes with the dialog's end
    // Accepted becomes vb::True (-1); every other result becomes vb::False (0).
    return result == QDialog::Accepted ? vb::True : vb::False;
}

void ToBlockFilter::cmdOK_Click() {
    engine::Option_ToBlock_Subject = DataModule::GetCheckValue(ui->cbSubject);
    engine::Option_ToBlock_Email = DataModule::GetCheckValue(ui->cbEmail);
    m_Subject = leftCharacters(ui->tbSubject->text(), kSubjectLength);
    // A language switch changes only when the proposal is ticked and its Tag maps to a class, and
    // only then are the special filter options saved.
    if (DataModule::GetCheckValue(ui->cbSpecial) == vb::True) {
        if (engine::VbBool* rule = switchOf(ui->cbSpecial->property("Tag").toString().toInt())) {
            *rule = vb::True;
            engine::SaveSpecialFilterOptions();
        }
    }
    // The value is inverted: a ticked "don't ask" box stores Ask as False.
    engine::Option_ToBlock_Ask =
        DataModule::GetCheckValue(ui->cbDontAsk) == vb::True ? vb::False : vb::True;
    // The choices are written at once, as the sender dialogs write theirs: a
    // crash does not bring back a question the user turned off.
    engine::SaveUIOptions();
    // accept comes last, so every setting is written before ShowToSpamMail returns.
    accept();
}

void ToBlockFilter::cmdCancel_Click() {
    reject();
}

}  // namespace forms
