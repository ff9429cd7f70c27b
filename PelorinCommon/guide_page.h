// What the six pages of the setup guide share: the check box `cbDontAsk`
// (ticked: do not show the guide at start), the buttons `cmdPrev` (absent on
// the first page) and `cmdNext`, the page's result (the page to show next, 0
// to end the guide) and the question asked when the page is closed by its
// close box or Escape.
#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;

namespace PelorinControl {
class PLImageButton;
}

class GuidePage : public QDialog {
    Q_OBJECT
public:
    // The number of the page to show next; 0 ends the guide.
    int Result() const { return result_; }

    void cmdNext_Click();
    void cmdPrev_Click();
    void cbDontAsk_Click();

protected:
    // `previous` and `next` are the pages the buttons lead to.
    GuidePage(int previous, int next, QWidget* parent);

    // Called by each page once its controls exist: finds the common controls
    // by name, connects them and loads `cbDontAsk` from the option block.
    void bindCommonControls();
    // Shows the page modally (not at all when nobody can answer) and gives
    // its result.
    int showPage();
    // Writes the page's controls into the option block (cmdNext only).
    virtual void storeControls() = 0;

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    int result_ = 0;

private:
    int previous_;
    int next_;
    bool closingByButton_ = false;
    QCheckBox* dontAsk_ = nullptr;
};
