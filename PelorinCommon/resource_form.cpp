#include "PelorinCommon/resource_form.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

ResourceForm::ResourceForm() : picture_(DrawMainPicture()) {
    setObjectName(QStringLiteral("ResourceForm"));
}

ResourceForm* ResourceForm::Load() {
    return gui::Load<ResourceForm>();
}

void ResourceForm::Unload() {
    gui::Unload<ResourceForm>();
}

// A light page with a blue title band that carries the product word; the
// pages place their controls below the band.
QPixmap ResourceForm::DrawMainPicture() {
    QPixmap pixmap(540, 400);
    QPainter painter(&pixmap);
    QLinearGradient page(0, 0, 0, pixmap.height());
    page.setColorAt(0, QColor(0xf4, 0xf8, 0xfc));
    page.setColorAt(1, QColor(0xdc, 0xe8, 0xf4));
    painter.fillRect(pixmap.rect(), page);
    QLinearGradient band(0, 0, pixmap.width(), 0);
    band.setColorAt(0, QColor(0x1c, 0x4a, 0x86));
    band.setColorAt(1, QColor(0x5a, 0x8c, 0xc8));
    painter.fillRect(QRect(0, 0, pixmap.width(), 48), band);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(16, 0, pixmap.width() - 32, 48), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Pelorin"));
    painter.end();
    return pixmap;
}
