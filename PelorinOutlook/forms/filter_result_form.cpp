/*
 * Shows the engine's judged mails as rows of a tree widget, each tagged with the mail's entry id.
 * mailOfRow uses that id to fetch the mail again, to open it or to add its sender. Buttons, a
 * double click and Enter drive these actions. The hook installs a sink that feeds AddFilterResult
 * and then the sink it replaced.
 */
#include "PelorinOutlook/forms/filter_result_form.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

#include "PelorinOutlook/actions/list_saves.h"
#include "PelorinOutlook/actions/sender_actions.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/utility.h"
#include "mailclient/model/item.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/form_list.h"
#include "platform/gui/list_view.h"
#include "platform/vb/vb.h"
#include "ui_filter_result_form.h"

namespace forms {
namespace {

// The list keeps the newest 101 rows.
constexpr int kRowsBeforeTrim = 100;
const QColor kClosedRowColor(0xCC, 0xCC, 0xCC);

std::shared_ptr<mailclient::model::Item> mailOfRow(const QTreeWidgetItem* row) {
    if (!row || !engine::OutlookNameSpace) return nullptr;
    // The row tag is the entry id given to AddFilterResult; with no name space there is no mail.
    return engine::OutlookNameSpace->GetItemFromID(gui::listview::Tag(row));
}

}  // namespace

FilterResultForm::FilterResultForm(QWidget* parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::FilterResultForm>()) {
    ui->setupUi(this);
    gui::listview::SetReportColumns(
        ui->ResultListView,
        {QStringLiteral("보낸이"), QStringLiteral("이메일"), QStringLiteral("제목"),
         QStringLiteral("필터"), QStringLiteral("내용")});
    // Only the first four columns get widths; the comment column keeps its default.
    const int widths[] = {110, 170, 250, 90};
    for (int column = 0; column < 4; ++column)
        ui->ResultListView->setColumnWidth(column, widths[column]);
    QHeaderView* header = ui->ResultListView->header();
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this,
            &FilterResultForm::ResultListView_ColumnClick);
    connect(ui->ResultListView, &QTreeWidget::itemDoubleClicked, this,
            &FilterResultForm::cmdDetail_Click);
    // Lets eventFilter see the key presses made on the list.
    ui->ResultListView->installEventFilter(this);

    connect(ui->cmdClose, &PelorinControl::PLImageButton::Click, this,
            &FilterResultForm::cmdClose_Click);
    connect(ui->cmdDetail, &PelorinControl::PLImageButton::Click, this,
            &FilterResultForm::cmdDetail_Click);
    connect(ui->cmdClear, &PelorinControl::PLImageButton::Click, this,
            &FilterResultForm::cmdClear_Click);
    connect(ui->cmdFriend, &PelorinControl::PLImageButton::Click, this,
            &FilterResultForm::cmdFriend_Click);
    connect(ui->cmdSpammer, &PelorinControl::PLImageButton::Click, this,
            &FilterResultForm::cmdSpammer_Click);
}

FilterResultForm::~FilterResultForm() = default;

QTreeWidget* FilterResultForm::ResultListView() const {
    return ui->ResultListView;
}

void FilterResultForm::AddFilterResult(const QString& name, const QString& email,
                                       const QString& subject, const QString& filter,
                                       const QString& comment, const QString& tag) {
    QTreeWidget* list = ui->ResultListView;
    // Trimming before adding keeps at most 101 rows: at 101 the last row is dropped and the new
    // one makes 101 again. The last row goes whatever the sort order, so after a column click it
    // need not be the oldest.
    if (list->topLevelItemCount() > kRowsBeforeTrim)
        delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
    gui::listview::AddRow(list, name, {email, subject, filter, comment}, tag, 0);
}

void FilterResultForm::cmdClose_Click() {
    QTreeWidget* list = ui->ResultListView;
    // Only the rows present now turn grey; rows added while the form is hidden keep their colour.
    for (int n = 0; n < list->topLevelItemCount(); ++n) {
        QTreeWidgetItem* row = list->topLevelItem(n);
        for (int column = 0; column < list->columnCount(); ++column)
            row->setForeground(column, kClosedRowColor);
    }
    hide();
}

void FilterResultForm::cmdDetail_Click() {
    try {
        QTreeWidgetItem* row = ui->ResultListView->currentItem();
        // The current item counts only while it is selected; otherwise the first selected row is
        // used, and with none nothing opens.
        if (!row || !row->isSelected()) {
            const auto selected = gui::listview::SelectedRows(ui->ResultListView);
            row = selected.isEmpty() ? nullptr : selected.first();
        }
        if (auto mail = mailOfRow(row)) mail->Display();
    } catch (const std::exception& e) {
        // A mail that is gone, or one the client cannot show: nothing happens.
        vb::recordError(e);
    }
}

void FilterResultForm::cmdClear_Click() {
    ui->ResultListView->clear();
}

void FilterResultForm::cmdFriend_Click() {
    addSelectedSenders(true);
}

void FilterResultForm::cmdSpammer_Click() {
    addSelectedSenders(false);
}

void FilterResultForm::addSelectedSenders(bool toFriends) {
    // Set when any row's addition returns something other than False; only then is the user told.
    bool added = false;
    try {
        // The list is written once for all rows, before the result is told.
        actions::ListSaves saves;
        for (QTreeWidgetItem* row : gui::listview::SelectedRows(ui->ResultListView)) {
            const auto mail = mailOfRow(row);
            if ((toFriends ? actions::AddSenderToFriendList(mail)
                           : actions::AddSenderToSpammerList(mail)) != vb::False)
                added = true;
        }
    } catch (const std::exception& e) {
        // Rows handled before the failure stay handled.
        vb::recordError(e);
        // On a failure, the error message replaces the info message even when earlier rows were
        // added.
        engine::ShowErrorMessage(toFriends ? QStringLiteral("친구로 추가하는데 실패했습니다.")
                                           : QStringLiteral("스패머로 추가하는데 실패했습니다."));
        return;
    }
    if (added)
        engine::ShowInfoMessage(toFriends
                                    ? QStringLiteral("선택한 메일을 친구로 추가하였습니다.")
                                    : QStringLiteral("선택한 메일을 스패머로 추가하였습니다."));
}

void FilterResultForm::ResultListView_ColumnClick(int column) {
    // One order flag for all columns, flipped on every click; the list stays
    // sorted from then on, new rows included.
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ui->ResultListView->setSortingEnabled(true);
    ui->ResultListView->sortByColumn(column, sortOrder_);
}

void FilterResultForm::closeEvent(QCloseEvent* event) {
    if (gui::UnloadModeOf(this) == gui::vbFormControlMenu) {
        // Ignoring the event keeps the widget, and its rows, alive.
        event->ignore();
        cmdClose_Click();
        return;
    }
    QWidget::closeEvent(event);
}

bool FilterResultForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a row opens its mail, as a double click does.
    if (watched == ui->ResultListView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdDetail_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// previous_ is shared with the lambda so the sink can call the one it replaced, which is stored
// only after SetFilterResultSink has returned it.
FilterResultFormHook::FilterResultFormHook()
    : previous_(std::make_shared<engine::FilterResultSink>()) {
    *previous_ =
        engine::SetFilterResultSink([previous = previous_](const engine::FilterResultRow& row) {
            // The form is fetched through gui::Load for every row.
            gui::Load<FilterResultForm>()->AddFilterResult(
                row.fromName, row.fromEmail, row.subject, row.filterName, row.comment, row.entryId);
            // An empty previous sink ends the chain here.
            if (*previous) (*previous)(row);
        });
}

FilterResultFormHook::~FilterResultFormHook() {
    // Reinstalls the sink this hook replaced, whatever sink is current at that moment.
    engine::SetFilterResultSink(std::move(*previous_));
}

}  // namespace forms
