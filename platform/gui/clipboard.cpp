/*
 * Maps the Visual Basic clipboard calls onto the Qt application clipboard. Text goes through the
 * MIME text accessors, rich text through text/rtf, pictures through image data, and file lists
 * through URLs. Each setter copies every format already present into a new QMimeData, adds its
 * own, and hands the whole to the clipboard, so other formats stay. Without a GUI application
 * every getter reports absence and every setter does nothing.
 */
#include "platform/gui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>

namespace gui {

namespace {

const QString kPlainText = QStringLiteral("text/plain");
// GetText reads text/rtf first and falls back to application/rtf; SetText writes only text/rtf.
const QString kRichText = QStringLiteral("text/rtf");
const QString kRichTextAlias = QStringLiteral("application/rtf");

QClipboard* systemClipboard() {
    // Only a GUI application has a clipboard; without one everything is absent.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::clipboard();
}

// The clipboard's current data, or nullptr when there is no GUI application; the clipboard owns
// it, so it is read and not kept.
const QMimeData* current() {
    QClipboard* clipboard = systemClipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

// A copy of what the clipboard holds now, to add one format to.
QMimeData* copyOfCurrent() {
    // Every listed format is copied byte for byte, and the picture once more through imageData.
    // The copy is new each time, so the clipboard can take it over.
    auto* copy = new QMimeData;
    if (const QMimeData* data = current()) {
        for (const QString& format : data->formats()) copy->setData(format, data->data(format));
        if (data->hasImage()) copy->setImageData(data->imageData());
    }
    return copy;
}

// Both bitmap numbers read and write the same image data: there is one picture slot.
bool isPictureFormat(int format) {
    return format == vbCFBitmap || format == vbCFDIB;
}

}  // namespace

bool Clipboard::GetFormat(int format) const {
    const QMimeData* data = current();
    if (!data) return false;
    switch (format) {
        case vbCFText:
            return data->hasText();
        case vbCFRTF:
            return data->hasFormat(kRichText) || data->hasFormat(kRichTextAlias);
        case vbCFBitmap:
        case vbCFDIB:
            return data->hasImage();
        // A file list shows up as URLs.
        case vbCFFiles:
            return data->hasUrls();
        default:
            return false;  // metafiles, palettes, DDE links: not on this platform
    }
}

QString Clipboard::GetText(int format) const {
    const QMimeData* data = current();
    if (!data) return {};
    if (format == vbCFText) return data->text();
    if (format == vbCFRTF) {
        // When both rich-text types are present, text/rtf wins; when neither is, the alias is read
        // and gives an empty string.
        const QString type = data->hasFormat(kRichText) ? kRichText : kRichTextAlias;
        return QString::fromUtf8(data->data(type));
    }
    return {};
}

void Clipboard::SetText(const QString& text, int format) {
    QClipboard* clipboard = systemClipboard();
    // Any other format, for example vbCFBitmap (2), returns here and leaves the clipboard
    // unchanged.
    if (!clipboard || (format != vbCFText && format != vbCFRTF)) return;
    QMimeData* data = copyOfCurrent();
    if (format == vbCFText)
        data->setText(text);
    else
        data->setData(kRichText, text.toUtf8());
    // The clipboard takes over `data`. It is created only after every check has passed, so no
    // early return leaves it without an owner.
    clipboard->setMimeData(data);
}

QVariant Clipboard::GetData(int format) const {
    // Format 0 passes because it means any picture; a non-picture format such as vbCFText gives an
    // invalid QVariant.
    if (format != 0 && !isPictureFormat(format)) return {};
    const QMimeData* data = current();
    if (!data || !data->hasImage()) return {};
    QImage image = qvariant_cast<QImage>(data->imageData());
    // The picture may be held as a QPixmap; it is converted, so callers always get a QImage.
    if (image.isNull()) image = qvariant_cast<QPixmap>(data->imageData()).toImage();
    if (image.isNull()) return {};
    return QVariant::fromValue(image);
}

void Clipboard::SetData(const QVariant& picture, int format) {
    QClipboard* clipboard = systemClipboard();
    if (!clipboard || !isPictureFormat(format)) return;
    QImage image = qvariant_cast<QImage>(picture);
    if (image.isNull()) image = qvariant_cast<QPixmap>(picture).toImage();
    // A variant holding neither image type changes nothing.
    if (image.isNull()) return;
    QMimeData* data = copyOfCurrent();
    data->setImageData(image);
    clipboard->setMimeData(data);
}

void Clipboard::Clear() {
    if (QClipboard* clipboard = systemClipboard()) clipboard->clear();
}

}  // namespace gui
