#include "PelorinControl/pl_image_button.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace PelorinControl {

namespace {

const QString kDefaultCaption = QStringLiteral("제목");

int16_t toStored(bool value) {
    return value ? PLImageButton::True : PLImageButton::False;
}

// A stored Boolean, or the default when the stored value is not one.
int16_t readBoolean(const PropertyBag& bag, const QString& name, bool defaultValue) {
    return toStored(bag.ReadProperty(name, defaultValue).toBoolean().value_or(defaultValue));
}

}  // namespace

PLImageButton::PLImageButton(QWidget* parent) : QWidget(parent), caption_(kDefaultCaption) {}

PLImageButton::PLImageButton(const PropertyBag& formData, QWidget* parent) : PLImageButton(parent) {
    ReadProperties(formData);
}

void PLImageButton::setDownPicture(Picture::Ptr picture) {
    // No repaint: the down picture shows at the next press.
    downPicture_ = std::move(picture);
    Q_EMIT PropertyChanged(QStringLiteral("DownPicture"));
}

void PLImageButton::setUpPicture(Picture::Ptr picture) {
    upPicture_ = std::move(picture);
    Q_EMIT PropertyChanged(QStringLiteral("UpPicture"));
    fitToUpPicture();
}

void PLImageButton::setDisablePicture(Picture::Ptr picture) {
    disablePicture_ = std::move(picture);
    Q_EMIT PropertyChanged(QStringLiteral("DisablePicture"));
}

void PLImageButton::setCaption(const QString& caption) {
    caption_ = caption;
    Q_EMIT PropertyChanged(QStringLiteral("Caption"));
    Refresh();
}

void PLImageButton::setEnabled(bool enabled) {
    enabled_ = toStored(enabled);
    foreColor_ = enabled_ == True ? kEnabledForeColor : kDisabledForeColor;
    Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
    fitToUpPicture();
}

void PLImageButton::setAutoSize(bool autoSize) {
    autoSize_ = toStored(autoSize);
    Q_EMIT PropertyChanged(QStringLiteral("AutoSize"));
    fitToUpPicture();
}

void PLImageButton::setForeColor(const QColor& color) {
    foreColor_ = color;
    update();
}

void PLImageButton::ReadProperties(const PropertyBag& bag) {
    autoSize_ = readBoolean(bag, QStringLiteral("AutoSize"), false);
    enabled_ = readBoolean(bag, QStringLiteral("Enabled"), true);
    caption_ = bag.ReadProperty(QStringLiteral("Caption"), kDefaultCaption)
                   .toText()
                   .value_or(kDefaultCaption);
    downPicture_ = bag.ReadProperty(QStringLiteral("DownPicture"), nullptr).toPicture();
    upPicture_ = bag.ReadProperty(QStringLiteral("UpPicture"), nullptr).toPicture();
    disablePicture_ = bag.ReadProperty(QStringLiteral("DisablePicture"), nullptr).toPicture();
    fitToUpPicture();
}

void PLImageButton::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("AutoSize"), autoSize_ == True, false);
    bag.WriteProperty(QStringLiteral("Enabled"), enabled_ == True, true);
    bag.WriteProperty(QStringLiteral("DownPicture"), downPicture_, nullptr);
    bag.WriteProperty(QStringLiteral("UpPicture"), upPicture_, nullptr);
    bag.WriteProperty(QStringLiteral("DisablePicture"), disablePicture_, nullptr);
    bag.WriteProperty(QStringLiteral("Caption"), caption_, kDefaultCaption);
}

QSize PLImageButton::sizeHint() const {
    if (upPicture_) return upPicture_->pixelSize();
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(caption_) + 24, metrics.height() + 12};
}

void PLImageButton::fitToUpPicture() {
    if (autoSize_ != False && upPicture_) {
        // Picture objects measure in HIMETRIC; the widget takes pixels.
        resize(Picture::himetricToPixels(upPicture_->Width()),
               Picture::himetricToPixels(upPicture_->Height()));
    }
    Refresh();
}

void PLImageButton::Refresh() {
    repaint();
}

const Picture* PLImageButton::pictureToPaint() const {
    if (enabled_ == True && pressed_ && downPicture_) return downPicture_.get();
    if (enabled_ != True && disablePicture_) return disablePicture_.get();
    return upPicture_.get();
}

void PLImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());

    // Whole pixels: a caption wider or taller than the control gets a
    // negative position and is clipped evenly on both sides.
    const QFontMetrics metrics(font());
    const int x = (width() - metrics.horizontalAdvance(caption_)) / 2;
    const int y = (height() - metrics.height()) / 2;

    if (const Picture* picture = pictureToPaint()) {
        painter.drawPixmap(0, 0, picture->pixmap());
    }
    if (!caption_.isEmpty()) {
        painter.setFont(font());
        painter.setPen(foreColor_);
        painter.drawText(x, y + metrics.ascent(), caption_);
    }
}

void PLImageButton::mousePressEvent(QMouseEvent* event) {
    if (downPicture_) {
        pressed_ = true;
        Refresh();
    }
    event->accept();
}

void PLImageButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only an up picture ends the pressed look: a button with a down picture
    // and no up picture keeps showing the down picture.
    if (upPicture_) {
        pressed_ = false;
        Refresh();
    }
    event->accept();
    const bool endsDoubleClick = std::exchange(releaseEndsDoubleClick_, false);
    const bool clicked =
        event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (clicked && !endsDoubleClick && enabled_ == True) Q_EMIT Click();
}

void PLImageButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click stands for a double click, not for
    // another press: one double click is one Click, so a form's action does
    // not run twice.
    releaseEndsDoubleClick_ = true;
    event->accept();
}

void PLImageButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitToUpPicture();
}

}  // namespace PelorinControl
