// UpdateInfoForm: offers to start the updater when a newer version is
// announced. One instance, created on first use, shown without waiting; it
// unloads itself when closed.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/gui/form_list.h"

namespace Ui {
class UpdateInfoForm;
}

class UpdateInfoForm : public QWidget {
    Q_OBJECT
public:
    static UpdateInfoForm& instance();
    static bool exists();
    static void unload();
    // Shows the offer without waiting.
    static void ShowOffer();
    ~UpdateInfoForm() override;

    // Starts the updater and unloads; an updater that does not start is
    // reported and the form stays.
    void cmdUpdate_Click();
    void cmdCancel_Click();

protected:
    // Unloading stores whether the offer may pop up again.
    void closeEvent(QCloseEvent* event) override;

private:
    friend UpdateInfoForm* gui::Load<UpdateInfoForm>();
    UpdateInfoForm();

    std::unique_ptr<Ui::UpdateInfoForm> ui;
};
