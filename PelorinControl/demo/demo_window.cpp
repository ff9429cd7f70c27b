/*
 * Shows six PLImageButton instances in different states, all built from pictures drawn once in
 * code. Each button is set up through ReadProperties with a PropertyBag. addCell then puts it in a
 * white fixed-size cell above its label. The Click connections are made last, and every Click
 * writes the button's caption to the status label.
 */
#include "demo_window.h"

#include "PelorinControl/pl_image_button.h"
#include "PelorinControl/property_bag.h"
#include "button_art.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace demo {

using PelorinControl::PLImageButton;
using PelorinControl::PropertyBag;

namespace {

// Every button sits at 10,10. The largest, 150x40, ends at 160,50, which is still inside this
// cell.
constexpr QSize kCellSize{170, 64};
const QColor kBlue{0x3A, 0x7B, 0xD5};

// Sends only a left-button press at the centre, so the button stays held and is drawn with its
// down picture.
void pressWithoutRelease(PLImageButton* button) {
    const QPointF inside(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, inside, button->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
}

}  // namespace

DemoWindow::DemoWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("PLImageButton"));
    const QSize faceSize(130, 36);
    const auto up = drawButtonArt(faceSize, kBlue, ArtState::Up);
    const auto down = drawButtonArt(faceSize, kBlue, ArtState::Down);
    const auto disabled = drawButtonArt(faceSize, kBlue, ArtState::Disabled);

    grid_ = new QGridLayout;
    auto* upButton = new PLImageButton;
    upButton->ReadProperties(PropertyBag{
        {"AutoSize", true}, {"Caption", "확인"}, {"UpPicture", up}, {"DownPicture", down}});
    addCell(0, 0, upButton, QStringLiteral("up"));

    auto* pressed = new PLImageButton;
    pressed->ReadProperties(PropertyBag{
        {"AutoSize", true}, {"Caption", "확인"}, {"UpPicture", up}, {"DownPicture", down}});
    pressWithoutRelease(pressed);
    addCell(0, 1, pressed, QStringLiteral("pressed"));

    auto* ownDisabled = new PLImageButton;
    ownDisabled->ReadProperties(PropertyBag{
        {"AutoSize", true}, {"Caption", "취소"}, {"UpPicture", up}, {"DisablePicture", disabled}});
    // The control's own setEnabled sets its Enabled property and grey fore colour. Its disable
    // picture is therefore shown.
    ownDisabled->setEnabled(false);
    addCell(0, 2, ownDisabled, QStringLiteral("disabled, own picture"));

    auto* upDisabled = new PLImageButton;
    upDisabled->ReadProperties(
        PropertyBag{{"AutoSize", true}, {"Caption", "다음 >"}, {"UpPicture", up}});
    // With no disable picture, the disabled button is drawn with its up picture.
    upDisabled->setEnabled(false);
    addCell(1, 0, upDisabled, QStringLiteral("disabled, up picture"));

    auto* plain = new PLImageButton;  // no pictures, the initial caption
    // With no up picture, nothing resizes this button, so it is given the face size here.
    plain->resize(faceSize);
    addCell(1, 1, plain, QStringLiteral("no pictures"));

    auto* small = new PLImageButton;
    small->resize(150, 40);
    // AutoSize is off, so the 150x40 size stays, and the 70x22 picture is painted at 0,0 with the
    // caption centred over the whole control.
    small->ReadProperties(PropertyBag{{"Caption", "스팸 신고"},
                                      {"UpPicture", drawButtonArt({70, 22}, kBlue, ArtState::Up)}});
    addCell(1, 2, small, QStringLiteral("small picture, top-left"));

    status_ = new QLabel(QStringLiteral("Click a button."));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid_);
    layout->addWidget(status_);

    // By this point grid_ is inside this window's layout, so the cells and all six buttons are its
    // descendants.
    for (auto* button : findChildren<PLImageButton*>()) {
        connect(button, &PLImageButton::Click, this, [this, button] {
            status_->setText(QStringLiteral("Click: %1").arg(button->Caption()));
        });
    }
}

void DemoWindow::addCell(int row, int column, PLImageButton* button, const QString& label) {
    auto* cell = new QWidget;
    // A white cell, so that the bounds of a button without pictures show.
    auto* holder = new QWidget(cell);
    holder->setFixedSize(kCellSize);
    QPalette white = holder->palette();
    white.setColor(QPalette::Window, Qt::white);
    holder->setPalette(white);
    // Without this a plain child widget does not paint its palette's Window colour.
    holder->setAutoFillBackground(true);
    // The holder has no layout, so the button keeps its own size at a fixed place.
    button->setParent(holder);
    button->move(10, 10);
    auto* caption = new QLabel(label);
    caption->setAlignment(Qt::AlignHCenter);
    auto* cellLayout = new QVBoxLayout(cell);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    cellLayout->addWidget(holder);
    cellLayout->addWidget(caption);
    grid_->addWidget(cell, row, column);
}

}  // namespace demo
