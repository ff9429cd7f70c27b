// NoticeForm: the server's notice page in a text browser, with a close button
// and a box that keeps the notice from popping up again. One instance,
// created on first use; it unloads itself when closed.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "platform/gui/form_list.h"

namespace Ui {
class NoticeForm;
}

class NoticeForm : public QWidget {
    Q_OBJECT
public:
    static NoticeForm& instance();
    static bool exists();
    static void unload();
    ~NoticeForm() override;

    // Fills the browser with the page at `url` and shows the form without waiting.
    void ShowNotice(const QString& url);
    void cmdClose_Click();

protected:
    // Unloading stores whether the notice may pop up again.
    void closeEvent(QCloseEvent* event) override;

private:
    friend NoticeForm* gui::Load<NoticeForm>();
    NoticeForm();
    void openLink(const QUrl& link);

    std::unique_ptr<Ui::NoticeForm> ui;
    QString pageUrl_;
};
