// PLImageButton: the button every form uses. It paints one of three
// pictures (up, down, disabled) at its top-left corner with the caption
// centred over it, and raises Click when it is enabled.
//
// Its Enabled is a property of the control, not Qt's enabled state: a
// disabled button still receives the mouse (and so keeps its pressed state)
// but shows its disabled look and raises no Click.
#pragma once

#include "PelorinControl/picture.h"
#include "PelorinControl/property_bag.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace PelorinControl {

class PLImageButton : public QWidget {
    Q_OBJECT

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
    void setCaption(const QString& caption);

    int16_t Enabled() const { return enabled_; }
    // Hides QWidget::setEnabled on purpose: see the class comment.
    void setEnabled(bool enabled);

    int16_t AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);

    bool isPressed() const { return pressed_; }

    // Design-time appearance; Enabled sets the fore colour too.
    QColor ForeColor() const { return foreColor_; }
    void setForeColor(const QColor& color);

    // Loads the stored properties (values go straight into the state, without
    // the property procedures' side effects), then adjusts the size.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void Click();
    // A property was set through its property procedure.
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // With AutoSize on and an up picture, takes the picture's size; then paints.
    void fitToUpPicture();
    void Refresh();
    const Picture* pictureToPaint() const;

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
};

}  // namespace PelorinControl
