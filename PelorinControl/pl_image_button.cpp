#include "PelorinControl/pl_image_button.h"

#include "PelorinControl/default_cancel_keys.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <utility>

namespace PelorinControl {

namespace {

const QString kDefaultCaption = QStringLiteral("제목");

// Room around a caption on a face that has no picture of its size.
constexpr int kCaptionMarginX = 12;
constexpr int kCaptionMarginY = 6;

int16_t toStored(bool value) {
    return value ? PLImageButton::True : PLImageButton::False;
}

// A stored Boolean, or the default when the stored value is not one.
int16_t readBoolean(const PropertyBag& bag, const QString& name, bool defaultValue) {
    return toStored(bag.ReadProperty(name, defaultValue).toBoolean().value_or(defaultValue));
}

QPixmap pixmapOf(const Picture::Ptr& picture) {
    return picture ? picture->pixmap() : QPixmap();
}

}  // namespace

PLImageButton::PLImageButton(QWidget* parent) : QWidget(parent), caption_(kDefaultCaption) {
    setFocusPolicy(Qt::StrongFocus);
    // A dialog button keeps the size its face and caption need.
    setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed, QSizePolicy::PushButton));
}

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

void PLImageButton::setUpPicture(const QPixmap& pixmap) {
    setUpPicture(Picture::fromPixmap(pixmap));
}

void PLImageButton::setDownPicture(const QPixmap& pixmap) {
    setDownPicture(Picture::fromPixmap(pixmap));
}

void PLImageButton::setDisablePicture(const QPixmap& pixmap) {
    setDisablePicture(Picture::fromPixmap(pixmap));
}

QPixmap PLImageButton::upPixmap() const {
    return pixmapOf(upPicture_);
}

QPixmap PLImageButton::downPixmap() const {
    return pixmapOf(downPicture_);
}

QPixmap PLImageButton::disablePixmap() const {
    return pixmapOf(disablePicture_);
}

void PLImageButton::setCaption(const QString& caption) {
    caption_ = caption;
    Q_EMIT PropertyChanged(QStringLiteral("Caption"));
    updateGeometry();
    Refresh();
}

void PLImageButton::setEnabled(bool enabled) {
    enabled_ = toStored(enabled);
    foreColor_ = enabled_ == True ? kEnabledForeColor : kDisabledForeColor;
    foreColorSet_ = false;
    Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
    Q_EMIT EnabledChanged(enabled_ == True);
    followEnabled();
    fitToUpPicture();
}

void PLImageButton::setAutoSize(bool autoSize) {
    autoSize_ = toStored(autoSize);
    Q_EMIT PropertyChanged(QStringLiteral("AutoSize"));
    fitToUpPicture();
}

void PLImageButton::setForeColor(const QColor& color) {
    foreColor_ = color;
    foreColorSet_ = true;
    update();
}

void PLImageButton::setDefault(bool isDefault) {
    default_ = isDefault;
    if (isDefault) {
        for (PLImageButton* other : DefaultCancelKeys::buttonsOf(window())) {
            if (other != this) other->default_ = false;
        }
    }
    attachWindowKeys();
}

void PLImageButton::setCancel(bool isCancel) {
    cancel_ = isCancel;
    if (isCancel) {
        for (PLImageButton* other : DefaultCancelKeys::buttonsOf(window())) {
            if (other != this) other->cancel_ = false;
        }
    }
    attachWindowKeys();
}

void PLImageButton::attachWindowKeys() {
    if (default_ || cancel_) DefaultCancelKeys::attach(window());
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
    followEnabled();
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
    // AutoSize: the up picture's size and nothing else.
    if (autoSize_ != False && upPicture_) return upPicture_->pixelSize();
    // Otherwise room for the caption too, so that no layout clips it.
    const QFontMetrics metrics(font());
    const QSize caption(metrics.horizontalAdvance(caption_) + 2 * kCaptionMarginX,
                        metrics.height() + 2 * kCaptionMarginY);
    if (upPicture_) return upPicture_->pixelSize().expandedTo(caption);
    return caption;
}

QSize PLImageButton::minimumSizeHint() const {
    return sizeHint();
}

void PLImageButton::fitToUpPicture() {
    if (autoSize_ != False && upPicture_) {
        // Picture objects measure in HIMETRIC; the widget takes pixels.
        resize(Picture::himetricToPixels(upPicture_->Width()),
               Picture::himetricToPixels(upPicture_->Height()));
        // A layout gives an AutoSize button exactly its picture's size.
        const QSizePolicy fixed(QSizePolicy::Fixed, QSizePolicy::Fixed, QSizePolicy::PushButton);
        if (sizePolicy() != fixed) setSizePolicy(fixed);
    }
    updateGeometry();
    Refresh();
}

void PLImageButton::Refresh() {
    repaint();
}

// A button disabled by its Enabled property takes no focus, as one disabled
// by Qt takes none; one that loses it hands the focus on.
void PLImageButton::followEnabled() {
    setFocusPolicy(enabled_ == True ? Qt::StrongFocus : Qt::NoFocus);
    if (enabled_ != True) {
        spaceDown_ = false;
        if (hasFocus() && !focusNextChild()) clearFocus();
    }
}

const Picture* PLImageButton::pictureToPaint() const {
    const bool usable = isUsable();
    if (usable && pressed_ && downPicture_) return downPicture_.get();
    if (!usable && disablePicture_) return disablePicture_.get();
    return upPicture_.get();
}

QColor PLImageButton::captionColor() const {
    // A face of the style's own colours takes the palette's text colour,
    // unless a fore colour was chosen for the button.
    if (!hasPictures() && !foreColorSet_) {
        return palette().color(isUsable() ? QPalette::Active : QPalette::Disabled,
                               QPalette::ButtonText);
    }
    // Disabled by Qt only: the control's own disabled grey.
    if (enabled_ == True && !isEnabled()) return kDisabledForeColor;
    return foreColor_;
}

void PLImageButton::paintEvent(QPaintEvent*) {
    // Nothing but the face and the caption: the form's own background shows
    // around a picture and through its transparent parts.
    QPainter painter(this);
    if (!hasPictures()) paintPlainFace(painter);

    // Whole pixels: a caption wider or taller than the control gets a
    // negative position and is clipped evenly on both sides.
    const QFontMetrics metrics(font());
    const int x = (width() - metrics.horizontalAdvance(caption_)) / 2;
    const int y = (height() - metrics.height()) / 2;

    const Picture* picture = pictureToPaint();
    if (picture) painter.drawPixmap(0, 0, picture->pixmap());
    if (!caption_.isEmpty()) {
        painter.setFont(font());
        painter.setPen(captionColor());
        painter.drawText(x, y + metrics.ascent(), caption_);
    }
    if (hasFocus()) paintFocusMark(painter, picture);
}

void PLImageButton::paintPlainFace(QPainter& painter) const {
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::None;
    if (!isUsable()) {
        option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    option.state |= heldDown_ && isUsable() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
}

// A dotted rectangle inside the face, in the caption's colour, which the
// face was chosen to carry.
void PLImageButton::paintFocusMark(QPainter& painter, const Picture* picture) const {
    QRect face = rect();
    if (picture) face &= QRect(QPoint(0, 0), picture->pixelSize());
    const QRect mark = face.adjusted(3, 3, -4, -4);
    if (mark.width() < 2 || mark.height() < 2) return;
    QPen pen(captionColor(), 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(mark);
}

void PLImageButton::press() {
    heldDown_ = true;
    if (downPicture_) {
        pressed_ = true;
        Refresh();
    } else if (!hasPictures()) {
        update();
    }
}

void PLImageButton::release(bool click) {
    heldDown_ = false;
    // Only an up picture ends the pressed look: a button with a down picture
    // and no up picture keeps showing the down picture.
    if (upPicture_) {
        pressed_ = false;
        Refresh();
    } else if (!hasPictures()) {
        update();
    }
    if (click && enabled_ == True) Q_EMIT Click();
}

void PLImageButton::clickFromKey() {
    if (isUsable()) Q_EMIT Click();
}

void PLImageButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        press();
    } else if (downPicture_) {
        pressed_ = true;
        Refresh();
    }
    event->accept();
}

void PLImageButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool endsDoubleClick = std::exchange(releaseEndsDoubleClick_, false);
    const bool clicked =
        event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    release(clicked && !endsDoubleClick);
}

void PLImageButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click stands for a double click, not for
    // another press: one double click is one Click, so a form's action does
    // not run twice.
    releaseEndsDoubleClick_ = true;
    event->accept();
}

void PLImageButton::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    // A button disabled by its property keeps these keys too, so that they
    // do not reach the window's Default button; they raise no Click.
    if (!plain) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Space:
            // A held key repeats its press: only the first one presses.
            if (!event->isAutoRepeat() && !spaceDown_) {
                spaceDown_ = true;
                press();
            }
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!event->isAutoRepeat()) clickFromKey();
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void PLImageButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && spaceDown_) {
        spaceDown_ = false;
        release(true);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void PLImageButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PLImageButton::focusOutEvent(QFocusEvent* event) {
    // Space held while the focus leaves: the press ends without a Click.
    if (spaceDown_) {
        spaceDown_ = false;
        release(false);
    }
    QWidget::focusOutEvent(event);
    update();
}

void PLImageButton::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::EnabledChange:
            // Disabled by Qt, here or on a parent: no press survives it.
            if (!isEnabled()) {
                spaceDown_ = false;
                heldDown_ = false;
            }
            update();
            break;
        case QEvent::FontChange:
            updateGeometry();
            break;
        case QEvent::ParentChange:
            attachWindowKeys();
            break;
        default:
            break;
    }
    QWidget::changeEvent(event);
}

void PLImageButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    attachWindowKeys();
    fitToUpPicture();
}

}  // namespace PelorinControl
