// "검사기록", the check log: the most recent judged mails, newest first (at
// most 101 rows), filled for every mail the engine judges. The user opens a
// listed mail or adds the senders of the selected rows to the friend or
// spammer list. Closing it only hides it and greys the rows shown so far.
// FilterResultFormHook connects it to the engine's result sink.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "PelorinOutlook/engine/check_result.h"

namespace Ui {
class FilterResultForm;
}
class QTreeWidget;

namespace forms {

class FilterResultForm : public QWidget {
    Q_OBJECT
public:
    explicit FilterResultForm(QWidget* parent = nullptr);
    ~FilterResultForm() override;

    // Adds one row at the top; the bottom row goes when the list holds more than 100.
    void AddFilterResult(const QString& name, const QString& email, const QString& subject,
                         const QString& filter, const QString& comment, const QString& tag);

    // Greys every row shown so far and hides the form.
    void cmdClose_Click();
    // Opens the selected row's mail in the mail client; failures are ignored.
    void cmdDetail_Click();
    void cmdClear_Click();
    void cmdFriend_Click();
    void cmdSpammer_Click();

    QTreeWidget* ResultListView() const;

protected:
    // The close box hides the form (cmdClose); an unload by code closes it.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ResultListView_ColumnClick(int column);
    void addSelectedSenders(bool toFriends);

    std::unique_ptr<Ui::FilterResultForm> ui;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;  // the first click sorts ascending
};

// While it lives, every judged mail is added to the check log, which is
// created (hidden) by the first one, and then handed on to the sink that was
// installed before; that one is back when the hook goes. The main module
// holds one from start-up to shut-down.
class FilterResultFormHook {
public:
    FilterResultFormHook();
    ~FilterResultFormHook();
    FilterResultFormHook(const FilterResultFormHook&) = delete;
    FilterResultFormHook& operator=(const FilterResultFormHook&) = delete;

private:
    std::shared_ptr<engine::FilterResultSink> previous_;
};

}  // namespace forms
