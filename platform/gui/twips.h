// Screen twips (1/1440 inch) to pixels and back: widths and x by the screen's
// horizontal factor, heights and y by its vertical one (they differ on
// screens whose dots are not square).
#pragma once

#include <QPoint>
#include <QRect>

class QScreen;

namespace gui {

// Twips per pixel along each axis of the screen (the primary screen when
// nullptr); 15 at 96 dots per inch.
double TwipsPerPixelX(const QScreen* screen = nullptr);
double TwipsPerPixelY(const QScreen* screen = nullptr);

int TwipsToPixelsX(double twips, const QScreen* screen = nullptr);
int TwipsToPixelsY(double twips, const QScreen* screen = nullptr);
// left, top, width and height in twips to a pixel rectangle.
QRect TwipsToPixels(double left, double top, double width, double height,
                    const QScreen* screen = nullptr);
// The same with the screen's factors given (twips per pixel across and down).
QRect TwipsToPixels(double left, double top, double width, double height, double twipsPerPixelX,
                    double twipsPerPixelY);

}  // namespace gui
