/*
 * Holds a QPixmap as a shared, immutable Picture and converts between pixels and HIMETRIC at 96
 * pixels per inch.
 */
#include "PelorinControl/picture.h"

#include <QDebug>
#include <cmath>

namespace PelorinControl {

namespace {
constexpr double kHimetricPerInch = 2540.0;
constexpr double kPixelsPerInch = 96.0;
}  // namespace

Picture::Picture(QPixmap pixmap) : pixmap_(std::move(pixmap)) {}

Picture::Ptr Picture::fromPixmap(const QPixmap& pixmap) {
    if (pixmap.isNull()) return nullptr;
    return std::make_shared<const Picture>(pixmap);
}

int32_t Picture::pixelsToHimetric(int pixels) {
    // Rounded to the nearest unit: 100 pixels is 2645.83, stored as 2646, and 2646 converts back
    // to 100.006, so 100.
    return static_cast<int32_t>(std::lround(pixels * kHimetricPerInch / kPixelsPerInch));
}

int Picture::himetricToPixels(int32_t himetric) {
    return static_cast<int>(std::lround(himetric * kPixelsPerInch / kHimetricPerInch));
}

Picture::Ptr LoadPicture(const QString& path) {
    QPixmap pixmap;
    if (!pixmap.load(path)) {
        qWarning().noquote() << "PLImageButton: cannot read the picture" << path;
        return nullptr;
    }
    return Picture::fromPixmap(pixmap);
}

}  // namespace PelorinControl
