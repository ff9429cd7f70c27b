// Setup guide, page 1 ("펠로린 가이드 - 친구추가"): lists the e-mail
// addresses of the user's address book, all selected, and adds the selected
// ones to the friend list on "다음".
#pragma once

#include <QPointer>
#include <memory>

#include "PelorinCommon/guide_page.h"

namespace Ui {
class GuideForm1;
}
class PelorinEmail;
class QListWidget;

class GuideForm1 : public GuidePage {
    Q_OBJECT
public:
    explicit GuideForm1(QWidget* parent = nullptr);
    ~GuideForm1() override;

    // Shows the page modally with the friend list to fill; `Main` is kept
    // while the page is open. Gives the page's result.
    int ShowGuide(PelorinEmail* g_List, QObject* Main);

    void cmdAll_Click();
    QListWidget* lbEmailList() const;

protected:
    void storeControls() override;

private:
    void LoadAddressBook();

    std::unique_ptr<Ui::GuideForm1> ui;
    PelorinEmail* list_ = nullptr;
    QPointer<QObject> main_;
};
