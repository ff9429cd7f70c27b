// "친구추가하기", the first-run friend setup: lists every e-mail address of the
// user's address book and, on "확인", adds all of them and one domain of the
// user's choice to the friend list, so that the user's own contacts never
// count as spam. The start-up shows it once.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FriendForm;
}
class PelorinEmail;
class QListWidget;

namespace forms {

class FriendForm : public QDialog {
    Q_OBJECT
public:
    explicit FriendForm(QWidget* parent = nullptr);
    ~FriendForm() override;

    // Keeps the address list and shows the dialog modal.
    void ShowGuide(PelorinEmail* list);

    // Adds the listed addresses and the domain to the friends, then unloads.
    void cmdClose_Click();

    QListWidget* lbEmailList() const;

private:
    void LoadAddressBook();
    void AddListToFriends();

    std::unique_ptr<Ui::FriendForm> ui;
    PelorinEmail* list_ = nullptr;
};

}  // namespace forms
