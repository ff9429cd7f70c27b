// PelorinMain's backup of the user's clipboard around the toolbar's faces,
// which reach the buttons through the clipboard. Formats the platform has no
// counterpart of (link, metafile, palette) are skipped; a device-independent
// bitmap is the same picture as the bitmap here.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <exception>

#include "PelorinOutlook/host/pelorin_main.h"
#include "platform/vb/vb.h"

namespace host {
namespace {

const QString kPictureFormat = QStringLiteral("image");

// Entry order of the table: link, plain text, rich text, bitmap, metafile,
// device-independent bitmap, palette; empty where the platform lacks it.
const std::array<QString, 7> kFormats = {
    QString(),
    QStringLiteral("text/plain"),
    QStringLiteral("text/rtf"),
    kPictureFormat,
    QString(),
    QString(),
    QString(),
};

}  // namespace

void PelorinMain::BackupClipboard() {
    try {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data) return;
        for (size_t i = 0; i < kFormats.size(); ++i) {
            const QString& format = kFormats[i];
            if (format.isEmpty()) continue;
            ClipboardEntry& entry = ClipboardBackup[i];
            if (format == kPictureFormat) {
                if (!data->hasImage()) continue;
                entry.Picture = qvariant_cast<QImage>(data->imageData());
            } else {
                if (!data->hasFormat(format)) continue;
                entry.Text = QString::fromUtf8(data->data(format));
            }
            entry.Saved = true;
            entry.Format = format;
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

void PelorinMain::RestoreClipboard() {
    try {
        // Every saved format goes back in one piece of clipboard data, since
        // setting one format here replaces the others.
        auto* data = new QMimeData;
        bool any = false;
        for (ClipboardEntry& entry : ClipboardBackup) {
            if (!entry.Saved) continue;
            if (entry.Picture.isNull())
                data->setData(entry.Format, entry.Text.toUtf8());
            else
                data->setImageData(entry.Picture);
            entry.Saved = false;
            entry.Picture = QImage();
            any = true;
        }
        if (any)
            QGuiApplication::clipboard()->setMimeData(data);
        else
            delete data;
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

}  // namespace host
