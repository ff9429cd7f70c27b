// Small helpers for the image button tests: solid pictures and pixel checks.
#pragma once

#include "PelorinControl/picture.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRect>

namespace test_support {

inline PelorinControl::Picture::Ptr solid(QColor color, QSize size = {60, 30}) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    return PelorinControl::Picture::fromPixmap(pixmap);
}

// The grey level of the darkest pixel: where the caption is drawn.
inline int darkestGrey(const QImage& image) {
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) darkest = qMin(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

// The bounding box of the pixels darker than `threshold`.
inline QRect darkBounds(const QImage& image, int threshold = 128) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < threshold) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Where a test writes the pictures it grabs, to be looked at: a folder in
// the build tree.
inline QString picturePath(const QString& name) {
    const QDir dir(QStringLiteral(PELORIN_TEST_PICTURES_DIR));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}

}  // namespace test_support
