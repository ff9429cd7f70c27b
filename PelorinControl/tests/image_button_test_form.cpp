/*
 * Builds the test dialog from its generated form and ties the OK and Cancel image buttons' Click
 * to accepting and rejecting it, which ends the dialog with the matching result.
 */
#include "image_button_test_form.h"

#include "ui_image_button_test_form.h"

using PelorinControl::PLImageButton;

ImageButtonTestForm::ImageButtonTestForm(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ImageButtonTestForm>()) {
    ui->setupUi(this);
    connect(ui->cmdOK, &PLImageButton::Click, this, &ImageButtonTestForm::cmdOK_Click);
    connect(ui->cmdCancel, &PLImageButton::Click, this, &ImageButtonTestForm::cmdCancel_Click);
}

ImageButtonTestForm::~ImageButtonTestForm() = default;

void ImageButtonTestForm::cmdOK_Click() {
    accept();
}

void ImageButtonTestForm::cmdCancel_Click() {
    reject();
}
