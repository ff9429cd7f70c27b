#include "PelorinOutlook/forms/notice_form.h"

#include <QCloseEvent>
#include <QUrl>

#include "PelorinCommon/pelorin_http.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/utility.h"
#include "PelorinOutlook/forms/notice_page_view.h"
#include "platform/core/html_text.h"
#include "platform/gui/form_list.h"
#include "platform/gui/text_layout_bounds.h"
#include "ui_notice_form.h"

NoticeForm& NoticeForm::instance() {
    return *gui::Load<NoticeForm>();
}

bool NoticeForm::exists() {
    return gui::Loaded<NoticeForm>() != nullptr;
}

void NoticeForm::unload() {
    gui::Unload<NoticeForm>();
}

NoticeForm::NoticeForm() : ui(std::make_unique<Ui::NoticeForm>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->cmdClose, &PelorinControl::PLImageButton::Click, this, &NoticeForm::cmdClose_Click);
    connect(ui->NoticeBrowser, &QTextBrowser::anchorClicked, this, &NoticeForm::openLink);
}

NoticeForm::~NoticeForm() = default;

void NoticeForm::ShowNotice(const QString& url) {
    pageUrl_ = url;
    PelorinHttp http;
    const QString page = http.ExecuteUrl(url);
    if (page.isEmpty())
        ui->NoticeBrowser->setPlainText(QStringLiteral("공지사항을 가져오지 못했습니다."));
    else if (gui::HtmlFitsTextLayout(page))
        ui->NoticeBrowser->setHtml(page);
    else  // a page Qt cannot lay out quickly: its text only
        ui->NoticeBrowser->setPlainText(gui::TextFitForLayout(
            QString::fromStdString(platform::htmlToText(page.toStdString()))));
    show();
    raise();
    activateWindow();
}

void NoticeForm::cmdClose_Click() {
    close();
}

void NoticeForm::closeEvent(QCloseEvent* event) {
    // Forgotten at once: the form is deleted later, and a new request makes a new one.
    gui::ForgetForm(this);
    engine::Option_Notice_Popup = vb::fromBool(ui->cbDontAsk->checkState() != Qt::Checked);
    event->accept();
}

// Links of the notice open in the user's browser, relative ones against the
// page; a link of any other kind (a local file, a share, a script) does nothing.
void NoticeForm::openLink(const QUrl& link) {
    const QUrl target = QUrl(pageUrl_).resolved(link);
    if (!NoticePageView::IsOpenableLink(target)) return;
    engine::OpenUrl(target.toString());
}
