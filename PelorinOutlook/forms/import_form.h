// "가져오기", the address import of the friend and spammer list page: gathers
// candidate addresses from one source (the address book, the Inbox or Deleted
// Items), lets the user pick some and adds those to the list of the tab that
// opened it.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <cstdint>
#include <memory>

namespace Ui {
class ImportForm;
}
#include <QTreeWidget>

namespace forms {

class ImportForm : public QDialog {
    Q_OBJECT
public:
    // The sources of cbSelect, by item data.
    enum Source : int { NoSource = 0, AddressBook = 1, InboxFolder = 2, DeletedItemsFolder = 3 };

    explicit ImportForm(QWidget* parent = nullptr);
    ~ImportForm() override;

    // The list the picked addresses go to: flag 1 friends, 0 spammers, and
    // the page's list view of that flag. Set before every showing.
    void SetListView(uint8_t flag, QTreeWidget* list);

    void cmdImport_Click();
    void cmdAll_Click();
    void cmdInsert_Click();
    void cmdClose_Click();
    // Ends a folder walk before its next mail.
    void lbEnd_Click();

    // A candidate: not blank, and not listed yet in any letter case.
    void AddImportEmail(const QString& email);

    QListWidget* lbEmailList() const;
    // Closing unloads the dialog: the next opening starts with no candidates.
    void done(int result) override;
    bool running() const { return running_; }

protected:
    // Escape: ends a running folder walk, else closes without adding.
    void reject() override;

    void closeEvent(QCloseEvent* event) override;
    // The source list has the focus whenever the dialog opens.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ImportFromWab();
    void ImportFromFolder(int defaultFolder);
    void setWalking(bool walking);

    std::unique_ptr<Ui::ImportForm> ui;
    uint8_t flag_ = 1;
    QPointer<QTreeWidget> target_;
    bool running_ = false;
};

}  // namespace forms
