// A dialog built from image_button_test_form.ui: image buttons set up in
// Designer (pictures, a "@2x" picture, Default and Cancel, a connection to
// Enabled, a group box) beside ordinary controls, for the form tests.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class ImageButtonTestForm;
}

class ImageButtonTestForm : public QDialog {
    Q_OBJECT

public:
    explicit ImageButtonTestForm(QWidget* parent = nullptr);
    ~ImageButtonTestForm() override;

    Ui::ImageButtonTestForm* controls() const { return ui.get(); }

private:
    void cmdOK_Click();
    void cmdCancel_Click();

    std::unique_ptr<Ui::ImageButtonTestForm> ui;
};
