// The property bag and its values, and pictures read from files.
#include "PelorinControl/property_bag.h"

#include <QTemporaryDir>
#include <QtTest>

using PelorinControl::LoadPicture;
using PelorinControl::Picture;
using PelorinControl::PropertyBag;
using PelorinControl::PropertyValue;

class PropertyBagTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void literalTextsStayTexts() {
        // A string literal must be stored as a text, not turned into a boolean.
        const PropertyBag bag{{"Caption", "확인"}, {"Enabled", false}};
        const PropertyValue caption = bag.ReadProperty("Caption");
        QCOMPARE(caption.toText().value_or(QString()), QStringLiteral("확인"));
        // The caption's text yields no boolean, so toBoolean is empty.
        QVERIFY(!caption.toBoolean().has_value());
        QCOMPARE(bag.ReadProperty("Enabled").toBoolean(), std::optional<bool>(false));
    }

    void writingTheDefaultLeavesTheNameOut() {
        PropertyBag bag;
        // Each value differs from its default, so both names are stored, in the order written.
        bag.WriteProperty("Caption", "다음", "제목");
        bag.WriteProperty("AutoSize", true, false);
        QCOMPARE(bag.names(), QStringList({"Caption", "AutoSize"}));

        // Writing the default removes the stored name, and reading with that default gives the
        // default text back.
        bag.WriteProperty("Caption", "제목", "제목");  // back to its default
        QCOMPARE(bag.names(), QStringList({"AutoSize"}));
        QCOMPARE(bag.ReadProperty("Caption", "제목").toText(), std::optional<QString>("제목"));

        // A null picture equal to a null default is left out as well.
        bag.WriteProperty("UpPicture", nullptr, nullptr);
        QVERIFY(!bag.contains("UpPicture"));
    }

    void picturesCompareByReference() {
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        const auto a = Picture::fromPixmap(pixmap);
        const auto b = Picture::fromPixmap(pixmap);
        QVERIFY(PropertyValue(a) == PropertyValue(a));
        // Two pictures made from the same pixmap are still unequal: equality is by object, not by
        // pixels.
        QVERIFY(!(PropertyValue(a) == PropertyValue(b)));
        QVERIFY(!Picture::fromPixmap(QPixmap()));  // an empty pixmap is Nothing
    }

    void loadsPicturesFromFiles() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QPixmap pixmap(30, 12);
        pixmap.fill(Qt::blue);
        const QString path = dir.filePath("up.png");
        QVERIFY(pixmap.save(path));

        PropertyBag bag;
        // Reading the name yields a picture with the file's size and pixels.
        bag.setPictureFile("UpPicture", path);
        const Picture::Ptr picture = bag.ReadProperty("UpPicture").toPicture();
        QVERIFY(picture);
        QCOMPARE(picture->pixelSize(), QSize(30, 12));
        QCOMPARE(picture->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));

        // A missing file logs a warning, which the test expects, and gives a null picture.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read the picture"));
        QVERIFY(!LoadPicture(dir.filePath("missing.png")));
    }

    void himetricConvertsBackToTheSamePixels() {
        // Zero, one, odd and large counts must all convert to HIMETRIC and back to the same pixel
        // count, despite the rounding.
        for (int pixels : {0, 1, 17, 96, 333, 1920, 4097}) {
            QCOMPARE(Picture::himetricToPixels(Picture::pixelsToHimetric(pixels)), pixels);
        }
    }
};

QTEST_MAIN(PropertyBagTest)
#include "property_bag_test.moc"
