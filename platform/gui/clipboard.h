// The Clipboard object of Visual Basic over Qt's clipboard: test for a
// format, get and set text or a picture, clear. Formats this platform has no
// counterpart for (metafiles, palettes, DDE links) are reported as absent and
// setting them changes nothing. Setting one format keeps the others, as on
// the system the programs were written for.
#pragma once

#include <QString>
#include <QVariant>

namespace gui {

// Clipboard formats by their Visual Basic numbers.
enum ClipboardFormat : int {
    vbCFText = 1,
    vbCFBitmap = 2,
    vbCFMetafile = 3,
    vbCFDIB = 8,
    vbCFPalette = 9,
    vbCFEMetafile = 14,
    vbCFFiles = 15,
    vbCFLink = 0xBF00,
    vbCFRTF = 0xBF01,
};

class Clipboard {
public:
    // True when the clipboard holds data of that format.
    bool GetFormat(int format) const;
    // Text (vbCFText) or rich text (vbCFRTF); "" when there is none.
    QString GetText(int format = vbCFText) const;
    void SetText(const QString& text, int format = vbCFText);
    // The picture (a QImage in a QVariant) for vbCFBitmap or vbCFDIB; format
    // 0 takes any picture there is. An invalid QVariant when there is none.
    QVariant GetData(int format = 0) const;
    // Sets a picture (a QImage or QPixmap in a QVariant) as a bitmap.
    void SetData(const QVariant& picture, int format = vbCFBitmap);
    void Clear();
};

}  // namespace gui
