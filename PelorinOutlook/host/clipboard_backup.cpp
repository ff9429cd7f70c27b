// PelorinMain's backup of the user's clipboard around the toolbar's faces,
// which reach the buttons through the clipboard. One entry per format, in a
// fixed order; formats the platform has no counterpart of (link, metafile,
// palette) are never there, so they are never saved.
#include <array>
#include <exception>

#include "PelorinOutlook/host/pelorin_main.h"
#include "platform/gui/clipboard.h"
#include "platform/vb/vb.h"

namespace host {
namespace {

// Entries 0 to 6: link, plain text, rich text, bitmap, metafile,
// device-independent bitmap, palette.
constexpr std::array<int, 7> kFormats = {gui::vbCFLink,   gui::vbCFText,     gui::vbCFRTF,
                                         gui::vbCFBitmap, gui::vbCFMetafile, gui::vbCFDIB,
                                         gui::vbCFPalette};

bool isTextFormat(int format) {
    return format == gui::vbCFLink || format == gui::vbCFText || format == gui::vbCFRTF;
}

}  // namespace

void PelorinMain::BackupClipboard() {
    try {
        gui::Clipboard clipboard;
        for (size_t i = 0; i < kFormats.size(); ++i) {
            const int format = kFormats[i];
            if (!clipboard.GetFormat(format)) continue;
            ClipboardEntry& entry = ClipboardBackup[i];
            entry.Saved = true;
            entry.Format = int16_t(format);
            if (isTextFormat(format))
                entry.Text = clipboard.GetText(format);
            else
                entry.Picture = clipboard.GetData(format);
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

void PelorinMain::RestoreClipboard() {
    try {
        // Each format is added to what is there: the caller cleared it.
        gui::Clipboard clipboard;
        for (ClipboardEntry& entry : ClipboardBackup) {
            if (!entry.Saved) continue;
            if (entry.Picture.isValid())
                clipboard.SetData(entry.Picture, entry.Format);
            else
                clipboard.SetText(entry.Text, entry.Format);
            entry.Saved = false;
            entry.Picture = QVariant();
        }
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

}  // namespace host
