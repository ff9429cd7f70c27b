// Saving and loading the image button through a property bag.
#include "PelorinControl/pl_image_button.h"
#include "PelorinControl/property_bag.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

using PelorinControl::Picture;
using PelorinControl::PLImageButton;
using PelorinControl::PropertyBag;
using PelorinControl::PropertyValue;
using test_support::solid;

namespace {

// A bag that records the names it is asked for, in order.
class RecordingBag : public PropertyBag {
public:
    using PropertyBag::PropertyBag;
    // Mutable because ReadProperty is const but still has to record each name it is asked for.
    mutable QStringList read;
    QStringList written;

    // Records the name, then hands the lookup to the base bag, so the read values are unchanged.
    PropertyValue ReadProperty(const QString& name,
                               const PropertyValue& defaultValue) const override {
        read << name;
        return PropertyBag::ReadProperty(name, defaultValue);
    }
    // Records every name it is asked to write, even one the base bag then leaves out because the
    // value equals its default.
    void WriteProperty(const QString& name, const PropertyValue& value,
                       const PropertyValue& defaultValue) override {
        written << name;
        PropertyBag::WriteProperty(name, value, defaultValue);
    }
};

}  // namespace

// Needed so that a PropertyBag can be a column of test data, as in
// readsStoredValuesOfOtherTypes_data.
Q_DECLARE_METATYPE(PropertyBag)

class PLImageButtonPersistenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The two orders differ: reading takes Caption right after Enabled, while writing puts it
    // last, after the three pictures.
    void readsAndWritesInTheirOwnOrders() {
        PLImageButton button;
        RecordingBag bag;
        // A new button holds only default values, so the bag ends empty; the names are still
        // recorded, because WriteProperty is called for each one.
        button.WriteProperties(bag);
        QCOMPARE(bag.written, QStringList({"AutoSize", "Enabled", "DownPicture", "UpPicture",
                                           "DisablePicture", "Caption"}));
        // The bag is empty here, yet ReadProperties still asks for every name, each time with its
        // default.
        button.ReadProperties(bag);
        QCOMPARE(bag.read, QStringList({"AutoSize", "Enabled", "Caption", "DownPicture",
                                        "UpPicture", "DisablePicture"}));
    }

    void aNewButtonWritesOnlyDefaults() {
        PLImageButton button;
        PropertyBag bag;
        button.WriteProperties(bag);
        // The failure message lists whatever names were stored.
        QVERIFY2(bag.names().isEmpty(), qPrintable(bag.names().join(',')));
    }

    void roundTripsEveryProperty() {
        PLImageButton original;
        // The up picture is 80 by 24, while the other two keep solid's 60 by 30, so the size
        // checked below can only come from the up picture.
        const Picture::Ptr up = solid(Qt::red, {80, 24});
        const Picture::Ptr down = solid(Qt::green);
        const Picture::Ptr disabled = solid(Qt::blue);
        original.setUpPicture(up);
        original.setDownPicture(down);
        original.setDisablePicture(disabled);
        original.setCaption(QStringLiteral("스팸 신고"));
        original.setEnabled(false);
        original.setAutoSize(true);

        PropertyBag bag;
        original.WriteProperties(bag);
        PLImageButton copy;
        copy.ReadProperties(bag);

        // These compare Picture::Ptr values, so they pass only if the bag hands back the very
        // objects that were written, not copies.
        QCOMPARE(copy.UpPicture(), up);  // the same picture objects
        QCOMPARE(copy.DownPicture(), down);
        QCOMPARE(copy.DisablePicture(), disabled);
        QCOMPARE(copy.Caption(), QStringLiteral("스팸 신고"));
        QCOMPARE(copy.Enabled(), PLImageButton::False);
        QCOMPARE(copy.AutoSize(), PLImageButton::True);
        // With AutoSize True, reading ends by sizing the button to its up picture: 80 by 24.
        QCOMPARE(copy.size(), QSize(80, 24));  // reading ends with the size adjustment

        // An empty caption is not the default one and must survive too.
        original.setCaption(QString());
        // The same bag is written again: the empty caption differs from the initial caption, so it
        // is stored and must replace the earlier text.
        original.WriteProperties(bag);
        copy.ReadProperties(bag);
        QCOMPARE(copy.Caption(), QString());
    }

    void readingStoresWithoutThePropertyProcedures() {
        PLImageButton button;
        QSignalSpy changes(&button, &PLImageButton::PropertyChanged);
        // The braced pairs make a PropertyBag holding only these two names; every other property
        // is read as its default.
        button.ReadProperties({{"Enabled", false}, {"Caption", "취소"}});

        // Reading stores the values directly, so not one PropertyChanged is raised.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(button.Enabled(), PLImageButton::False);
        // The fore colour stays as designed: black, not the disabled grey.
        QCOMPARE(button.ForeColor(), QColor(Qt::black));
        button.resize(100, 40);
        button.setUpPicture(solid(Qt::white, {100, 40}));
        // The darkest pixel, the caption, is still below 80 grey, so it is painted black even
        // though Enabled was read as False.
        QVERIFY(test_support::darkestGrey(button.grab().toImage()) < 80);

        button.setEnabled(false);
        // One change comes from setUpPicture and one from setEnabled; the spy's last entry carries
        // the property name as its first argument.
        QCOMPARE(changes.count(), 2);  // UpPicture, Enabled
        QCOMPARE(changes.last().first().toString(), QStringLiteral("Enabled"));
    }

    // The enabled column is an int, because the Enabled values compare as numbers: True is -1 and
    // False is 0.
    void readsStoredValuesOfOtherTypes_data() {
        QTest::addColumn<PropertyBag>("bag");
        QTest::addColumn<int>("enabled");
        QTest::addColumn<QString>("caption");

        const QString initial = QStringLiteral("제목");
        // A stored number 0 reads as False, that is, 0.
        QTest::newRow("number 0") << PropertyBag{{"Enabled", 0}} << 0 << initial;
        QTest::newRow("number -1") << PropertyBag{{"Enabled", -1}} << -1 << initial;
        // The text "False" also reads as 0, and a text caption is taken as it stands.
        QTest::newRow("texts") << PropertyBag{{"Enabled", "False"}, {"Caption", "다음"}} << 0
                               << QStringLiteral("다음");
        // A number where the caption belongs is read as its text, "7"; Enabled is absent, so it
        // stays at its default True, -1.
        QTest::newRow("number caption") << PropertyBag{{"Caption", 7}} << -1 << QStringLiteral("7");
        // A picture can't stand for a boolean or a text, so each property falls back to its
        // default: -1 and the initial caption.
        QTest::newRow("pictures where texts belong give the defaults")
            << PropertyBag{{"Enabled", solid(Qt::red)}, {"Caption", solid(Qt::red)}} << -1
            << initial;
    }

    void readsStoredValuesOfOtherTypes() {
        QFETCH(PropertyBag, bag);
        QFETCH(int, enabled);
        QFETCH(QString, caption);
        PLImageButton button;
        button.ReadProperties(bag);
        // The cast lets the enum compare with the int column.
        QCOMPARE(int(button.Enabled()), enabled);
        QCOMPARE(button.Caption(), caption);
    }
};

QTEST_MAIN(PLImageButtonPersistenceTest)
#include "pl_image_button_persistence_test.moc"
