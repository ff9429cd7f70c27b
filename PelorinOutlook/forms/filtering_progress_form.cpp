/*
 * Shows the progress of a mail-checking run and lets the user cancel it or open the result log.
 * The run drives it through the host::FilteringProgress calls: ShowProcess resets the texts and
 * raises host::BatchRunning, and the Set* calls move the mail and folder bars and their counts.
 * EndFiltering then clears the flag, turns Cancel into Close and unloads the window if auto-close
 * is ticked. Cancel and the close box also clear host::BatchRunning. FilteringProgressFormHook
 * gives the host a factory that loads the form or returns the loaded one.
 */
#include "PelorinOutlook/forms/filtering_progress_form.h"

#include <QCloseEvent>

#include "PelorinCommon/check_box_value.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/unload_later.h"
#include "PelorinOutlook/forms/use_filter_summary.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "ui_filtering_progress_form.h"

namespace forms {
namespace {

// The cancel button's caption is also its state: cmdCancel_Click closes when the caption is
// kCloseCaption and asks to cancel otherwise.
const QString kCancelCaption = QStringLiteral("취소");
const QString kCloseCaption = QStringLiteral("닫기");

// For 3 mails of 19, this reads (3/19).
QString progressText(int32_t done, int32_t total) {
    return QStringLiteral("(%1/%2)").arg(done).arg(total);
}

// What the window says before, while and after the run.
const QString kTitle = QStringLiteral("메일 검사");
const QString kPreparing = QStringLiteral("필터 준비중");
const QString kRunning = QStringLiteral("메일을 검사하고 있습니다.");
const QString kFinished = QStringLiteral("검사를 마쳤습니다.");
const QString kCancelled = QStringLiteral("검사를 취소했습니다.");
const QString kFinishedTitle = QStringLiteral("메일 검사 완료");
const QString kCancelledTitle = QStringLiteral("메일 검사 취소");

}  // namespace

FilteringProgressForm::FilteringProgressForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FilteringProgressForm>()) {
    ui->setupUi(this);
    // The close box unloads it as code does.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdCancel, &PelorinControl::PLImageButton::Click, this,
            &FilteringProgressForm::cmdCancel_Click);
    connect(ui->cmdDetail, &PelorinControl::PLImageButton::Click, this,
            &FilteringProgressForm::cmdDetail_Click);
    Form_Load();
}

FilteringProgressForm::~FilteringProgressForm() = default;

void FilteringProgressForm::Form_Load() {
    // The auto-close tick starts from the stored option, and closeEvent writes it back.
    DataModule::SetCheckValue(ui->cbAutoClose, engine::Option_Filtering_AutoClose);
}

void FilteringProgressForm::SetMailMaximum(int32_t count) {
    ui->pbMailProgress->setRange(0, count);
    // The bar starts at 1 while the label says 0: with count 19, the bar shows 1 of 19 and the
    // label (0/19).
    ui->pbMailProgress->setValue(1);
    ui->lbMailProgress->setText(progressText(0, count));
}

void FilteringProgressForm::SetNoMailCount() {
    // A 0-to-1 range at value 1 fills the bar for a run with no mail, where a 0-to-0 range would
    // make QProgressBar show a busy indicator.
    ui->pbMailProgress->setRange(0, 1);
    ui->pbMailProgress->setValue(1);
    ui->lbMailProgress->setText(progressText(0, 0));
}

void FilteringProgressForm::SetMailCount(int32_t count) {
    ui->pbMailProgress->setValue(count);
    // The label's total is the bar's maximum, as SetMailMaximum or SetNoMailCount set it.
    ui->lbMailProgress->setText(progressText(count, ui->pbMailProgress->maximum()));
}

void FilteringProgressForm::SetFolderMaximum(int32_t count) {
    ui->pbFolderProgress->setRange(0, count);
    ui->pbFolderProgress->setValue(1);
    ui->lbFolderProgress->setText(progressText(0, count));
}

void FilteringProgressForm::SetFolderCount(int32_t count) {
    ui->pbFolderProgress->setValue(count);
    ui->lbFolderProgress->setText(progressText(count, ui->pbFolderProgress->maximum()));
}

void FilteringProgressForm::SetCurrentFolderName(const QString& name) {
    // The title names the folder in angle brackets.
    setWindowTitle(u'<' + name + QStringLiteral("> 검사중 "));
    ui->lbComment->setText(kRunning);
}

void FilteringProgressForm::SetComment(const QString& text) {
    ui->lbComment->setText(text);
}

void FilteringProgressForm::EndFiltering() {
    // The run's end after a cancel ends it a second time: it stays cancelled.
    if (host::BatchRunning != vb::False) {
        setWindowTitle(cancelled_ ? kCancelledTitle : kFinishedTitle);
        ui->lbComment->setText(cancelled_ ? kCancelled : kFinished);
    }
    // Cleared after the test, so the final title and comment are written once per run, and a
    // second call changes only the buttons.
    host::BatchRunning = vb::False;
    ui->cmdCancel->setCaption(kCloseCaption);
    ui->cmdDetail->setEnabled(true);
    // When auto-close is ticked, unloadMe defers the unload if this runs inside the cancel
    // handler.
    if (DataModule::GetCheckValue(ui->cbAutoClose) == vb::True) unloadMe();
}

void FilteringProgressForm::SetFilterVariable(int16_t total, int16_t pass, int16_t normal,
                                              int16_t spam) {
    // One sentence over three labels: "검사한 메일 19개 중 통과 2개, 정상 17개, 차단 0개".
    ui->lbTotalCount->setText(QStringLiteral("검사한 메일 %1개 중").arg(total));
    ui->lbPassCount->setText(QStringLiteral("통과 %1개, 정상 %2개,").arg(pass).arg(normal));
    ui->lbBlockCount->setText(QStringLiteral("차단 %1개").arg(spam));
}

void FilteringProgressForm::CheckUseFilter() {
    forms::CheckUseFilter(ui->lbGrade, ui->lbUseFilter);
}

void FilteringProgressForm::ShowProcess() {
    // A window kept from the last run starts over with its first texts.
    cancelled_ = false;
    setWindowTitle(kTitle);
    ui->lbComment->setText(kPreparing);
    ui->cmdDetail->setEnabled(false);
    ui->cmdCancel->setCaption(kCancelCaption);
    // Raised before show() and cleared by EndFiltering, the cancel and closeEvent.
    host::BatchRunning = vb::True;
    CheckUseFilter();
    show();
}

void FilteringProgressForm::Unload() {
    unloadMe();
}

void FilteringProgressForm::cmdCancel_Click() {
    // Tells unloadMe that this handler is still running, so any unload it causes goes through
    // UnloadLater instead of happening at once.
    inHandler_ = true;
    if (ui->cmdCancel->Caption() == kCloseCaption) {
        unloadMe();
    } else if (gui::MsgBox(QStringLiteral("검사를 취소하시겠습니까?"), gui::vbOKCancel,
                           engine::kMessageBoxTitle, this) == gui::vbOK) {
        // The walks stop at their next test, after the mail being checked.
        cancelled_ = true;
        // With cancelled_ set, EndFiltering writes the cancelled texts, and with auto-close ticked
        // it unloads the window too.
        EndFiltering();
    }
    inHandler_ = false;
}

void FilteringProgressForm::cmdDetail_Click() {
    auto* log = gui::Load<FilterResultForm>();
    // Shown non-modal, so the progress window stays usable beside the log.
    log->show();
    log->raise();
}

void FilteringProgressForm::unloadMe() {
    if (inHandler_)
        UnloadLater(this);
    else
        gui::UnloadForm(this);
}

void FilteringProgressForm::closeEvent(QCloseEvent* event) {
    // A close by any means stops the run and stores the auto-close tick for the next window.
    host::BatchRunning = vb::False;
    engine::Option_Filtering_AutoClose = DataModule::GetCheckValue(ui->cbAutoClose);
    // Not QDialog's: it would turn the close into the cancel button's question.
    event->accept();
}

void FilteringProgressForm::reject() {
    // Escape reaches the cancel button through its Cancel property; the
    // dialog's own Escape would ask a second time.
}

FilteringProgressFormHook::FilteringProgressFormHook()
    : hook_([](bool create) -> host::FilteringProgress* {
          // create true loads a form; false only asks gui::Loaded for one already loaded.
          if (create) return gui::Load<FilteringProgressForm>();
          return gui::Loaded<FilteringProgressForm>();
      }) {}

}  // namespace forms
