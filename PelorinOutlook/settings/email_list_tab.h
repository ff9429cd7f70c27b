// One tab of the friend and spammer page: the input box, the list view of one
// flag (1 friends, 0 spammers) and its buttons and pop-up menu. Every change
// goes through the address-list procedures (lists/email_list_module.h); the
// tab adds the find, the confirmations and the in-place edit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

class QAction;
class QLineEdit;
class QMenu;
class QTreeWidget;

namespace PelorinControl {
class PLImageButton;
}

namespace settings {

struct EmailListTexts {
    QString notFound;       // the find's box when nothing more is found
    QString resetQuestion;  // the reset's question
    QString menuTitle;      // the pop-up menu's caption
    QString prefix;         // "FR" or "SP": the controls' and menu items' names
};

class EmailListTab : public QObject {
    Q_OBJECT

public:
    // The tab's controls are found by name under `page`; `otherList` is the
    // other tab's view, from which an added text is removed.
    EmailListTab(uint8_t flag, QWidget* page, QTreeWidget* otherList, EmailListTexts texts);

    QTreeWidget* list() const { return list_; }
    QMenu* menu() const { return menu_; }

    void Insert();
    // Selects the next row containing the input text (red and bold), or says
    // none was found and starts from the top the next time.
    void Find();
    void Edit();
    void Remove();
    void Clear();
    void Import();
    // Enables or disables the three menu items.
    void enableMenu(bool on);

protected:
    // Return in the input box adds, without reaching the page's OK button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markRow(int row, bool found);

    uint8_t flag_;
    QWidget* page_;
    QLineEdit* input_;
    QTreeWidget* list_;
    QTreeWidget* otherList_;
    EmailListTexts texts_;
    QMenu* menu_;
    QAction* edit_;
    QAction* remove_;
    QAction* clear_;
    // Row (0-based) at which the next find starts.
    int findPosition_ = 0;
};

}  // namespace settings
