// PLImageButton: the button every form uses. It paints one of three
// pictures (up, down, disabled) at its top-left corner with the caption
// centred over it, and raises Click when it is enabled.
//
// Its Enabled is a property of the control, not Qt's enabled state: a
// disabled button still receives the mouse (and so keeps its pressed state)
// but shows its disabled look and raises no Click. Qt's enabled state (the
// button's own, or a disabled group box or page around it) is a second
// reason for the disabled look; it leaves the Enabled property as it is.
//
// In a form the button behaves like a dialog button: Tab and a click give it
// focus, a dotted mark shows the focus, Space (on release) and Return/Enter
// raise Click, and the Default and Cancel buttons of a window answer
// Return/Enter and Escape pressed anywhere in it.
//
// In a .ui file: a QWidget promoted to PelorinControl::PLImageButton (header
// PelorinControl/pl_image_button.h); Caption, Enabled, AutoSize, ForeColor,
// Default, Cancel and the three pictures (pixmaps, ":/..." resources) are
// set as its properties, ordinary or dynamic. Its layout size is its face:
// an AutoSize button takes exactly its up picture's size, any other one at
// least that and room for its caption.
#pragma once

#include "PelorinControl/picture.h"
#include "PelorinControl/property_bag.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace PelorinControl {

class PLImageButton : public QWidget {
    Q_OBJECT
    // What a .ui file sets (Designer writes a promoted widget's properties
    // through these); pictures as pixmaps, an empty pixmap being Nothing.
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ isEnabledProperty WRITE setEnabled NOTIFY EnabledChanged)
    Q_PROPERTY(bool AutoSize READ isAutoSize WRITE setAutoSize)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QPixmap UpPicture READ upPixmap WRITE setUpPicture)
    Q_PROPERTY(QPixmap DownPicture READ downPixmap WRITE setDownPicture)
    Q_PROPERTY(QPixmap DisablePicture READ disablePixmap WRITE setDisablePicture)
    Q_PROPERTY(bool Default READ Default WRITE setDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE setCancel)

public:
    // Booleans as the control stores and persists them.
    static constexpr int16_t True = -1;
    static constexpr int16_t False = 0;
    static inline const QColor kEnabledForeColor{0, 0, 0};
    static inline const QColor kDisabledForeColor{0xCC, 0xCC, 0xCC};

    explicit PLImageButton(QWidget* parent = nullptr);
    // A button loaded from stored form data:
    //   new PLImageButton({{"Caption", "확인"}, {"UpPicture", up}}, this)
    explicit PLImageButton(const PropertyBag& formData, QWidget* parent = nullptr);

    Picture::Ptr DownPicture() const { return downPicture_; }
    void setDownPicture(Picture::Ptr picture);
    Picture::Ptr UpPicture() const { return upPicture_; }
    void setUpPicture(Picture::Ptr picture);
    Picture::Ptr DisablePicture() const { return disablePicture_; }
    void setDisablePicture(Picture::Ptr picture);

    QString Caption() const { return caption_; }

    int16_t Enabled() const { return enabled_; }
    bool isEnabledProperty() const { return enabled_ == True; }

    int16_t AutoSize() const { return autoSize_; }
    bool isAutoSize() const { return autoSize_ != False; }

    bool isPressed() const { return pressed_; }
    // Whether a user can use the button now: its Enabled property and Qt's
    // enabled state (its own and its parents') both allow it.
    bool isUsable() const { return enabled_ == True && isEnabled(); }

    // Design-time appearance; Enabled sets the fore colour too.
    QColor ForeColor() const { return foreColor_; }

    // The window's button for Return/Enter and for Escape: setting one
    // clears it on the window's other image buttons.
    bool Default() const { return default_; }
    bool Cancel() const { return cancel_; }

    QPixmap upPixmap() const;
    QPixmap downPixmap() const;
    QPixmap disablePixmap() const;

    // Loads the stored properties (values go straight into the state, without
    // the property procedures' side effects), then adjusts the size.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void setCaption(const QString& caption);
    // Hides QWidget::setEnabled and setDisabled on purpose, so that calls and
    // connections (a .ui's too) reach the Enabled property: see the class
    // comment.
    void setEnabled(bool enabled);
    void setDisabled(bool disabled) { setEnabled(!disabled); }
    void setAutoSize(bool autoSize);
    void setForeColor(const QColor& color);
    void setUpPicture(const QPixmap& pixmap);
    void setDownPicture(const QPixmap& pixmap);
    void setDisablePicture(const QPixmap& pixmap);
    void setDefault(bool isDefault);
    void setCancel(bool isCancel);

Q_SIGNALS:
    void Click();
    // A property was set through its property procedure.
    void PropertyChanged(const QString& name);
    // The Enabled property was set through its property procedure.
    void EnabledChanged(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class DefaultCancelKeys;

    // With AutoSize on and an up picture, takes the picture's size; then paints.
    void fitToUpPicture();
    void Refresh();
    const Picture* pictureToPaint() const;
    bool hasPictures() const { return upPicture_ || downPicture_ || disablePicture_; }
    QColor captionColor() const;
    // The button's own face where it has no pictures: the style's button panel.
    void paintPlainFace(QPainter& painter) const;
    void paintFocusMark(QPainter& painter, const Picture* picture) const;
    // A press and its release, as the mouse does them; the release raises
    // Click when `click` is set and the button is usable.
    void press();
    void release(bool click);
    // Click from a key: Return/Enter on the button, or the window's Default
    // or Cancel key.
    void clickFromKey();
    void followEnabled();
    void attachWindowKeys();

    Picture::Ptr upPicture_;
    Picture::Ptr downPicture_;
    Picture::Ptr disablePicture_;
    QString caption_;
    int16_t enabled_ = True;
    int16_t autoSize_ = False;
    bool pressed_ = false;
    // The release that ends a double click raises no second Click.
    bool releaseEndsDoubleClick_ = false;
    QColor foreColor_ = kEnabledForeColor;
    // The fore colour came from setForeColor rather than from Enabled.
    bool foreColorSet_ = false;
    // Held down by the mouse or Space: the plain face shows sunken.
    bool heldDown_ = false;
    bool spaceDown_ = false;
    bool default_ = false;
    bool cancel_ = false;
};

}  // namespace PelorinControl
