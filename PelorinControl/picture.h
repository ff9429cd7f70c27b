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
    QSize pixelSize() const { return pixmap_.size(); }

    // Width and Height as picture objects report them: HIMETRIC units
    // (hundredths of a millimetre) at 96 pixels per inch.
    int32_t Width() const { return pixelsToHimetric(pixmap_.width()); }
    int32_t Height() const { return pixelsToHimetric(pixmap_.height()); }

    static int32_t pixelsToHimetric(int pixels);
    static int himetricToPixels(int32_t himetric);

private:
    QPixmap pixmap_;
};

// Reads a picture file or a Qt resource (":/..."). A file that cannot be
// read gives Nothing and a warning naming the path, so a form still loads.
Picture::Ptr LoadPicture(const QString& path);

}  // namespace PelorinControl
