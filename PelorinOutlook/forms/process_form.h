// The progress window of the long folder operations (moving a folder's mail,
// emptying the spam folders): a title, a comment line, a progress bar and a
// cancel button. The operation polls IsProcess to learn whether the user
// cancelled. ProcessFormHook connects it to the engine's progress hook.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "PelorinOutlook/engine/progress_hook.h"

namespace Ui {
class ProcessForm;
}

namespace forms {

class ProcessForm : public QDialog {
    Q_OBJECT
public:
    explicit ProcessForm(QWidget* parent = nullptr);
    ~ProcessForm() override;

    // Sets the maximum, caption and comment, sets IsProcess and shows the
    // window modeless (the owner is not used).
    void SetProcessForm(QWidget* owner, int16_t max, const QString& comment, const QString& title);
    // Sets the bar's value; a value it cannot show is ignored.
    void SetCurrentValue(int16_t value);

    // True while the window is open; false once it is unloaded (cancelled).
    bool IsProcess = false;

    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::ProcessForm> ui;
};

// While it lives, the engine's folder operations show ProcessForm as their
// progress window; the factory installed before is back when it goes (the
// main module holds one from start-up to shut-down).
class ProcessFormHook {
public:
    ProcessFormHook();
    ~ProcessFormHook();
    ProcessFormHook(const ProcessFormHook&) = delete;
    ProcessFormHook& operator=(const ProcessFormHook&) = delete;

private:
    engine::ProcessProgressFactory previous_;
};

}  // namespace forms
