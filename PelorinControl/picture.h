// A picture object as the control's picture properties hold it: an
// immutable pixmap shared by reference, Nothing being an empty pointer.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

namespace PelorinControl {

class Picture {
public:
    using Ptr = std::shared_ptr<const Picture>;

    explicit Picture(QPixmap pixmap);

    // Nothing for a null pixmap, so a property never holds an empty picture.
    static Ptr fromPixmap(const QPixmap& pixmap);

    const QPixmap& pixmap() const { return pixmap_; }
    // The size the picture is painted at, in the widget's (device-independent)
    // pixels: a picture of device-pixel ratio 2 (a "@2x" file) of 200x60
    // device pixels is 100x30, so sizing and painting agree.
    QSize pixelSize() const { return pixmap_.deviceIndependentSize().toSize(); }

    // Width and Height as picture objects report them: HIMETRIC units
    // (hundredths of a millimetre) at 96 pixels per inch.
    int32_t Width() const { return pixelsToHimetric(pixelSize().width()); }
    int32_t Height() const { return pixelsToHimetric(pixelSize().height()); }

    static int32_t pixelsToHimetric(int pixels);
    static int himetricToPixels(int32_t himetric);

private:
    QPixmap pixmap_;
};

// Reads a picture file or a Qt resource (":/..."); a name ending in "@2x"
// gives a picture of device-pixel ratio 2. A file that cannot be
// read gives Nothing and a warning naming the path, so a form still loads.
Picture::Ptr LoadPicture(const QString& path);

}  // namespace PelorinControl
