#include "PelorinCommon/resource_form.h"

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

// A light page with a blue title band. The band carries no word: the
// settings pages lay their tree and header over it, and a word under them
// peeked out, squeezed, when a page was made small.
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
    painter.end();
    return pixmap;
}
