/*
 * Paints a button face into a transparent pixmap and returns it as a shared Picture: a vertical
 * gradient inside a rounded outline one pixel wide.
 */
#include "button_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace demo {

PelorinControl::Picture::Ptr drawButtonArt(QSize size, QColor base, ArtState state) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    QColor top = base.lighter(150);
    QColor bottom = base;
    // Down swaps the two colours, so the lighter one ends up at the bottom and the face looks
    // pushed in.
    if (state == ArtState::Down) std::swap(top, bottom);
    if (state == ArtState::Disabled) {
        top = QColor(0xEE, 0xEE, 0xEE);
        bottom = QColor(0xDD, 0xDD, 0xDD);
    }
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);

    QPainterPath face;
    // The half-pixel inset keeps the one-pixel pen sharp and inside the pixmap; for 130x36 the
    // path spans 0.5..129.5 by 0.5..35.5.
    face.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);
    painter.fillPath(face, shade);
    const QColor border = state == ArtState::Disabled ? QColor(0xBB, 0xBB, 0xBB) : base.darker(160);
    painter.setPen(QPen(border, 1));
    painter.drawPath(face);
    return PelorinControl::Picture::fromPixmap(pixmap);
}

}  // namespace demo
