/*
 * Converts twips to pixels by each axis's logical dots per inch: twips per pixel is 1440 divided
 * by the DPI, and a length in twips divided by that factor and rounded gives pixels.
 */
#include "platform/gui/twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace gui {
namespace {

double twipsPerPixel(const QScreen* screen, bool horizontal) {
    // The primary screen is asked for only when a QGuiApplication exists; otherwise 96 DPI is
    // used.
    if (!screen && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    const double dpi = !screen      ? 96.0
                       : horizontal ? screen->logicalDotsPerInchX()
                                    : screen->logicalDotsPerInchY();
    // A zero or negative DPI also falls back to 96; at 144 DPI the factor is 1440 / 144 = 10, so
    // 1500 twips become 150 pixels.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

}  // namespace

double TwipsPerPixelX(const QScreen* screen) {
    return twipsPerPixel(screen, true);
}

double TwipsPerPixelY(const QScreen* screen) {
    return twipsPerPixel(screen, false);
}

int TwipsToPixelsX(double twips, const QScreen* screen) {
    return qRound(twips / TwipsPerPixelX(screen));
}

int TwipsToPixelsY(double twips, const QScreen* screen) {
    return qRound(twips / TwipsPerPixelY(screen));
}

QRect TwipsToPixels(double left, double top, double width, double height, const QScreen* screen) {
    // The screen's factors are looked up once for all four values.
    return TwipsToPixels(left, top, width, height, TwipsPerPixelX(screen), TwipsPerPixelY(screen));
}

QRect TwipsToPixels(double left, double top, double width, double height, double twipsPerPixelX,
                    double twipsPerPixelY) {
    // Left and width are rounded separately, so the pixel right edge can be one off from rounding
    // the twip right edge.
    return QRect(qRound(left / twipsPerPixelX), qRound(top / twipsPerPixelY),
                 qRound(width / twipsPerPixelX), qRound(height / twipsPerPixelY));
}

}  // namespace gui
