// The Clipboard object: what an add-in saves and restores around building
// its toolbar (text, rich text, a picture) comes back as it was; formats this
// platform lacks are absent and setting them changes nothing.
#include "platform/gui/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

using namespace gui;

class ClipboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QGuiApplication::clipboard()->clear(); }
    void formatsCoexistAndClearEmptiesAll();
    void formatsThePlatformLacksAreAbsent();
    void saveAndRestoreAroundAnotherUse();
};

namespace {

QImage picture() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.setPixel(3, 4, qRgb(0, 0, 255));
    return image;
}

}  // namespace

void ClipboardTest::formatsCoexistAndClearEmptiesAll() {
    Clipboard clipboard;
    QVERIFY(!clipboard.GetFormat(vbCFText));
    QCOMPARE(clipboard.GetText(), QString());
    QVERIFY(!clipboard.GetData().isValid());

    clipboard.SetText(QStringLiteral("사용자의 글"));
    clipboard.SetText(QStringLiteral("{\\rtf1 굵게}"), vbCFRTF);
    clipboard.SetData(QVariant::fromValue(picture()));
    // Each format set keeps the ones set before.
    QVERIFY(clipboard.GetFormat(vbCFText));
    QVERIFY(clipboard.GetFormat(vbCFRTF));
    QVERIFY(clipboard.GetFormat(vbCFBitmap));
    QVERIFY(clipboard.GetFormat(vbCFDIB));
    QCOMPARE(clipboard.GetText(), QStringLiteral("사용자의 글"));
    QCOMPARE(clipboard.GetText(vbCFRTF), QStringLiteral("{\\rtf1 굵게}"));
    const QImage back = qvariant_cast<QImage>(clipboard.GetData(vbCFBitmap));
    QCOMPARE(back.size(), QSize(16, 16));
    QCOMPARE(back.pixel(3, 4), qRgb(0, 0, 255));
    QVERIFY(clipboard.GetData(vbCFDIB).isValid());

    // What another program put there (only text) is read the same way.
    QGuiApplication::clipboard()->setText(QStringLiteral("다른 프로그램"));
    QCOMPARE(clipboard.GetText(), QStringLiteral("다른 프로그램"));
    QVERIFY(!clipboard.GetFormat(vbCFBitmap));

    clipboard.Clear();
    for (int format : {vbCFText, vbCFRTF, vbCFBitmap, vbCFDIB, vbCFFiles})
        QVERIFY2(!clipboard.GetFormat(format), qPrintable(QString::number(format)));
}

void ClipboardTest::formatsThePlatformLacksAreAbsent() {
    Clipboard clipboard;
    clipboard.SetText(QStringLiteral("글"));
    clipboard.SetData(QVariant::fromValue(picture()));
    for (int format : {vbCFMetafile, vbCFEMetafile, vbCFPalette, vbCFLink}) {
        QVERIFY2(!clipboard.GetFormat(format), qPrintable(QString::number(format)));
        QVERIFY(!clipboard.GetData(format).isValid());
        QCOMPARE(clipboard.GetText(format), QString());
        // Setting them changes nothing that is there.
        clipboard.SetData(QVariant::fromValue(picture()), format);
        clipboard.SetText(QStringLiteral("무시"), format);
        QVERIFY(!clipboard.GetFormat(format));
        QCOMPARE(clipboard.GetText(), QStringLiteral("글"));
    }
    // Text is not a picture, and a picture is not text.
    QVERIFY(!clipboard.GetData(vbCFText).isValid());
    clipboard.SetData(QVariant(QStringLiteral("not a picture")));
    QVERIFY(clipboard.GetFormat(vbCFBitmap));
}

// The add-in's use: keep every format there is, put its own picture on the
// clipboard, then put back what the user had.
void ClipboardTest::saveAndRestoreAroundAnotherUse() {
    Clipboard clipboard;
    clipboard.SetText(QStringLiteral("사용자 글"));
    clipboard.SetData(QVariant::fromValue(picture()));
    const int formats[] = {vbCFText, vbCFRTF,     vbCFBitmap,   vbCFMetafile,
                           vbCFDIB,  vbCFPalette, vbCFEMetafile};
    QString savedText, savedRich;
    QVariant savedPicture;
    bool had[7] = {};
    for (int i = 0; i < 7; ++i) had[i] = clipboard.GetFormat(formats[i]);
    savedText = clipboard.GetText();
    savedRich = clipboard.GetText(vbCFRTF);
    savedPicture = clipboard.GetData(vbCFBitmap);

    clipboard.Clear();
    QImage face(16, 16, QImage::Format_ARGB32);
    face.fill(Qt::green);
    clipboard.SetData(QVariant::fromValue(face));

    clipboard.Clear();
    if (had[0]) clipboard.SetText(savedText);
    if (had[1]) clipboard.SetText(savedRich, vbCFRTF);
    if (had[2]) clipboard.SetData(savedPicture);
    QCOMPARE(clipboard.GetText(), QStringLiteral("사용자 글"));
    QVERIFY(!clipboard.GetFormat(vbCFRTF));
    QCOMPARE(qvariant_cast<QImage>(clipboard.GetData()).pixel(3, 4), qRgb(0, 0, 255));
}

QTEST_MAIN(ClipboardTest)
#include "clipboard_test.moc"
