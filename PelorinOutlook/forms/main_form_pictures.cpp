/*
 * Draws every picture the forms use with QPainter on transparent pixmaps. badge makes a bordered
 * rounded square with a white mark, and folder makes an open or closed folder. The three public
 * functions build the program icon, the toolbar faces and the tree images from these two. Each
 * call paints new pixmaps.
 */
#include "PelorinOutlook/forms/main_form_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace pictures {
namespace {

// A rounded square of `color` with a short mark in white.
QPixmap badge(const QColor& color, const QString& mark, int size = 16) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(color.darker(140));
    // The half-pixel inset and the size minus one keep the border inside the pixmap; at 16 pixels
    // the rectangle spans 0.5 to 15.5.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 3, 3);
    QFont font = painter.font();
    font.setBold(true);
    // The mark is five eighths of the badge: 10 pixels at 16, 30 at 48.
    font.setPixelSize(size * 5 / 8);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, mark);
    return pixmap;
}

QPixmap folder(bool open) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor body(open ? QColor(0xf2, 0xc1, 0x4e) : QColor(0xe0, 0xa8, 0x30));
    painter.setPen(body.darker(150));
    painter.setBrush(body);
    QPainterPath path;
    // The outline starts with a tab along y 4 at the top left, then drops to y 5.5 for the rest of
    // the top edge.
    path.moveTo(1, 4);
    path.lineTo(6, 4);
    path.lineTo(7.5, 5.5);
    path.lineTo(15, 5.5);
    path.lineTo(15, 14);
    path.lineTo(1, 14);
    path.closeSubpath();
    painter.drawPath(path);
    if (open) {
        // The open folder paints a lighter front panel with a slanted top edge over the body.
        painter.setBrush(body.lighter(120));
        QPainterPath lid;
        lid.moveTo(3, 8);
        lid.lineTo(15.5, 8);
        lid.lineTo(14, 14);
        lid.lineTo(1, 14);
        lid.closeSubpath();
        painter.drawPath(lid);
    }
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    // One pixmap for each size lets QIcon choose the closest one wherever the icon is drawn.
    for (int size : {16, 22, 32, 48})
        icon.addPixmap(badge(QColor(0x2a, 0x7a, 0xc0), QStringLiteral("P"), size));
    return icon;
}

QHash<QString, QPixmap> ToolbarFaces() {
    return {
        {QStringLiteral("friend"), badge(QColor(0x3c, 0x9a, 0x48), QStringLiteral("+"))},
        {QStringLiteral("spammer"), badge(QColor(0xc0, 0x39, 0x2b), QStringLiteral("-"))},
        {QStringLiteral("option"), badge(QColor(0x60, 0x6a, 0x78), QStringLiteral("S"))},
        {QStringLiteral("mail"), badge(QColor(0xd3, 0x8b, 0x1c), QStringLiteral("W"))},
        {QStringLiteral("info"), badge(QColor(0x2e, 0x86, 0xc1), QStringLiteral("i"))},
        {QStringLiteral("filtering"), badge(QColor(0x1f, 0x6f, 0x8b), QStringLiteral("C"))},
        {QStringLiteral("log"), badge(QColor(0x6c, 0x5b, 0x7b), QStringLiteral("L"))},
        {QStringLiteral("tospam"), badge(QColor(0x8e, 0x44, 0xad), QStringLiteral("B"))},
        {QStringLiteral("pl"), badge(QColor(0x2a, 0x7a, 0xc0), QStringLiteral("P"))},
    };
}

// There is no entry for 4, so a lookup of 4 finds nothing.
QHash<int, QPixmap> TreeImages() {
    return {
        {1, folder(true)},
        {2, folder(false)},
        {3, badge(QColor(0x2e, 0x86, 0xc1), QStringLiteral("F"))},
        {5, badge(QColor(0x60, 0x6a, 0x78), QStringLiteral("O"))},
        {6, badge(QColor(0x3c, 0x9a, 0x48), QStringLiteral("E"))},
    };
}

}  // namespace pictures
