// Painting, mouse and Click behaviour of the image button, checked on the
// pixels it paints.
#include "PelorinControl/pl_image_button.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

using PelorinControl::Picture;
using PelorinControl::PLImageButton;
using test_support::solid;

namespace {

// Three distinct colours, so a single pixel tells which picture was painted.
const QColor kUp(Qt::red);
const QColor kDown(Qt::green);
const QColor kDisabled(Qt::blue);

// None leaves the button alone; Press holds the left button down; PressRelease clicks it fully.
enum class Mouse { None, Press, PressRelease };

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int count = 0;
    // Returning false lets each paint event through, so the widget still paints while it is
    // counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// A button inside a larger shown window, so that the mouse can leave it.
struct ShownButton {
    // At 200 by 120 the window is larger than the button at (20,20, 60 by 30), so button point
    // (100,60), which is window (120,80), lies outside the button but inside the window.
    QWidget window;
    PLImageButton* button = new PLImageButton(&window);

    ShownButton() {
        window.resize(200, 120);
        button->setGeometry(20, 20, 60, 30);
        window.show();
        // Waits until the window is exposed, so that grabbing and mouse events act on a shown
        // widget.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};

}  // namespace

Q_DECLARE_METATYPE(Mouse)

class PLImageButtonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsWithTheInitialValues() {
        PLImageButton button;
        // The caption starts as a fixed, non-empty text; the persistence tests treat it as the
        // default that writing leaves out.
        QCOMPARE(button.Caption(), QStringLiteral("제목"));
        QCOMPARE(button.Enabled(), PLImageButton::True);
        QCOMPARE(button.AutoSize(), PLImageButton::False);
        QVERIFY(!button.isPressed());
        QVERIFY(!button.UpPicture() && !button.DownPicture() && !button.DisablePicture());
        QCOMPARE(button.ForeColor(), QColor(Qt::black));
    }

    void paintsThePictureOfItsState_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("up");  // an invalid colour: no picture
        QTest::addColumn<QColor>("down");
        QTest::addColumn<QColor>("disabled");
        QTest::addColumn<Mouse>("mouse");
        QTest::addColumn<QColor>("shown");  // invalid: the back colour

        const QColor none;
        QTest::newRow("up at rest") << true << kUp << kDown << kDisabled << Mouse::None << kUp;
        QTest::newRow("held down") << true << kUp << kDown << kDisabled << Mouse::Press << kDown;
        QTest::newRow("released") << true << kUp << kDown << none << Mouse::PressRelease << kUp;
        // Without a down picture, pressing keeps the up picture.
        QTest::newRow("no down picture: press changes nothing")
            << true << kUp << none << none << Mouse::Press << kUp;
        // With only a down picture and no press, nothing is drawn, so the pixel shows the back
        // colour.
        QTest::newRow("only a down picture, before any press")
            << true << none << kDown << none << Mouse::None << none;
        // Once pressed, a button that has only a down picture goes on showing it after the
        // release.
        QTest::newRow("only a down picture keeps showing after release")
            << true << none << kDown << none << Mouse::PressRelease << kDown;
        QTest::newRow("disabled without a disabled picture shows the up picture")
            << false << kUp << kDown << none << Mouse::None << kUp;
        QTest::newRow("disabled with its own picture")
            << false << kUp << kDown << kDisabled << Mouse::None << kDisabled;
        // A disabled button never switches to the down picture, even while held.
        QTest::newRow("disabled and held down never shows the down picture")
            << false << kUp << kDown << none << Mouse::Press << kUp;
    }

    void paintsThePictureOfItsState() {
        QFETCH(bool, enabled);
        QFETCH(QColor, up);
        QFETCH(QColor, down);
        QFETCH(QColor, disabled);
        QFETCH(Mouse, mouse);
        QFETCH(QColor, shown);

        ShownButton shownButton;
        PLImageButton& button = *shownButton.button;
        // The caption is cleared so that only the pictures decide the pixel that is checked.
        button.setCaption(QString());
        if (up.isValid()) button.setUpPicture(solid(up));
        if (down.isValid()) button.setDownPicture(solid(down));
        if (disabled.isValid()) button.setDisablePicture(solid(disabled));
        button.setEnabled(enabled);

        const QPoint centre = button.rect().center();
        if (mouse != Mouse::None) QTest::mousePress(&button, Qt::LeftButton, {}, centre);
        if (mouse == Mouse::PressRelease) QTest::mouseRelease(&button, Qt::LeftButton, {}, centre);

        // An invalid shown colour stands for the palette's button colour, which is painted where
        // no picture covers.
        const QColor expected = shown.isValid() ? shown : button.palette().button().color();
        // Pixel (5,5) lies inside any 60 by 30 picture drawn from the top-left corner.
        QCOMPARE(button.grab().toImage().pixelColor(5, 5), expected);
    }

    void drawsThePictureAtTheTopLeftAndCentresTheCaption() {
        PLImageButton button;
        button.resize(120, 50);
        button.setUpPicture(solid(Qt::white, {40, 20}));
        button.setCaption(QStringLiteral("가나다"));
        const QImage image = button.grab().toImage();

        // A 40 by 20 picture at the top-left covers pixels 0 to 39 and 0 to 19, so (39,19) is its
        // last pixel and (40,20) is back colour.
        QCOMPARE(image.pixelColor(39, 19), QColor(Qt::white));
        QCOMPARE(image.pixelColor(40, 20), button.palette().button().color());

        // The pixels darker than 128 grey are taken as the caption; on a 120 by 50 button its
        // centre should be near (60,25).
        const QRect text = test_support::darkBounds(image);
        QVERIFY(!text.isEmpty());
        QVERIFY2(qAbs(text.center().x() - 60) <= 2, qPrintable(QString::number(text.center().x())));
        QVERIFY2(qAbs(text.center().y() - 25) <= 3, qPrintable(QString::number(text.center().y())));
    }

    void anEmptyCaptionPaintsOnlyThePicture() {
        PLImageButton button;
        button.resize(60, 30);
        // solid's default 60 by 30 picture fills the whole 60 by 30 button with white, so with no
        // caption the darkest grey is 255.
        button.setUpPicture(solid(Qt::white));
        button.setCaption(QString());
        QCOMPARE(test_support::darkestGrey(button.grab().toImage()), 255);
    }

    void greysTheCaptionWhenDisabledByTheProperty() {
        PLImageButton button;
        QFont large = button.font();
        large.setPixelSize(28);  // strokes wide enough to cover whole pixels
        button.setFont(large);
        button.resize(120, 40);
        button.setUpPicture(solid(Qt::white, {120, 40}));
        button.setCaption(QStringLiteral("확인"));
        QVERIFY(test_support::darkestGrey(button.grab().toImage()) < 80);

        button.setEnabled(false);
        // Setting Enabled to False turns ForeColor to 0xCC grey; over white, the caption's darkest
        // pixel is then exactly 0xCC.
        QCOMPARE(button.ForeColor(), QColor(0xCC, 0xCC, 0xCC));
        QCOMPARE(test_support::darkestGrey(button.grab().toImage()), 0xCC);

        button.setEnabled(true);
        QCOMPARE(button.ForeColor(), QColor(Qt::black));
        QVERIFY(test_support::darkestGrey(button.grab().toImage()) < 80);
    }

    void raisesClickOnlyWhenEnabledAndReleasedOverIt_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::addColumn<QPoint>("releaseAt");  // in the button's coordinates
        QTest::addColumn<int>("clicks");

        // (30,15) is the centre of the 60 by 30 button; (100,60) is outside it but still within
        // the window.
        QTest::newRow("enabled") << true << Qt::LeftButton << QPoint(30, 15) << 1;
        QTest::newRow("disabled") << false << Qt::LeftButton << QPoint(30, 15) << 0;
        QTest::newRow("released outside") << true << Qt::LeftButton << QPoint(100, 60) << 0;
        QTest::newRow("right button") << true << Qt::RightButton << QPoint(30, 15) << 0;
    }

    void raisesClickOnlyWhenEnabledAndReleasedOverIt() {
        QFETCH(bool, enabled);
        QFETCH(Qt::MouseButton, mouseButton);
        QFETCH(QPoint, releaseAt);
        QFETCH(int, clicks);

        ShownButton shownButton;
        PLImageButton& button = *shownButton.button;
        button.setUpPicture(solid(kUp));
        button.setDownPicture(solid(kDown));
        button.setEnabled(enabled);
        QSignalSpy spy(&button, &PLImageButton::Click);

        QTest::mousePress(&button, mouseButton, {}, QPoint(30, 15));
        QTest::mouseRelease(&button, mouseButton, {}, releaseAt);
        QCOMPARE(spy.count(), clicks);
        // Whether or not a Click was raised, the release always leaves the button not pressed.
        QVERIFY(!button.isPressed());
    }

    void aDoubleClickIsOneClick() {
        ShownButton shownButton;
        PLImageButton& button = *shownButton.button;
        QSignalSpy spy(&button, &PLImageButton::Click);
        // mapTo turns button point (30,15) into window point (50,35); the double click is sent to
        // the window so it reaches the button as real input.
        const QPoint inWindow = button.mapTo(&shownButton.window, QPoint(30, 15));
        QTest::mouseDClick(shownButton.window.windowHandle(), Qt::LeftButton, {}, inWindow);
        QCOMPARE(spy.count(), 1);
        // The 1000 ms delay keeps this click from joining the double click, so it raises Click
        // again.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 15), 1000);
        QCOMPARE(spy.count(), 2);  // a later single click counts again
    }

    void captionRepaintsAtOnceButDownPictureWaits() {
        ShownButton shownButton;
        PLImageButton& button = *shownButton.button;
        PaintCounter paints;
        // Pending paints from showing are handled first, so that only later paints are counted.
        QCoreApplication::processEvents();
        button.installEventFilter(&paints);

        button.setCaption(QStringLiteral("다음"));
        // A new caption repaints at once, without waiting for the event loop.
        QCOMPARE(paints.count, 1);  // before any event processing

        button.setDownPicture(solid(kDown));
        QCoreApplication::processEvents();
        // The button is up, so a new down picture causes no paint, even after events are
        // processed.
        QCOMPARE(paints.count, 1);

        button.setUpPicture(solid(kUp));
        // A new up picture repaints at once: the count rises to 2 with no event processing.
        QCOMPARE(paints.count, 2);
    }

    void autoSizeTakesTheUpPictureSize_data() {
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<bool>("pictureFirst");
        QTest::addColumn<QSize>("size");

        // Either order ends at the up picture's 96 by 30 pixels; without AutoSize the 50 by 50 set
        // by hand stays.
        QTest::newRow("auto size, then picture") << true << false << QSize(96, 30);
        QTest::newRow("picture, then auto size") << true << true << QSize(96, 30);
        QTest::newRow("no auto size") << false << true << QSize(50, 50);
    }

    void autoSizeTakesTheUpPictureSize() {
        QFETCH(bool, autoSize);
        QFETCH(bool, pictureFirst);
        QFETCH(QSize, size);

        const Picture::Ptr picture = solid(kUp, {96, 30});
        // 96 pixels is one inch at 96 per inch, which is 2540 HIMETRIC units; 30 pixels is 30 ×
        // 2540 / 96 = 793.75, rounded to 794.
        QCOMPARE(picture->Width(), 2540);  // one inch in HIMETRIC
        QCOMPARE(picture->Height(), 794);

        PLImageButton button;
        button.resize(50, 50);
        if (pictureFirst) button.setUpPicture(picture);
        button.setAutoSize(autoSize);
        if (!pictureFirst) button.setUpPicture(picture);
        QCOMPARE(button.size(), size);
    }

    void showingAdjustsTheSize() {
        QWidget window;
        // The bag is read when the button is made, so AutoSize already gives 70 by 25 before
        // showing.
        auto* button =
            new PLImageButton({{"AutoSize", true}, {"UpPicture", solid(kUp, {70, 25})}}, &window);
        QCOMPARE(button->size(), QSize(70, 25));
        button->resize(10, 10);  // a container laying out its children
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing applies AutoSize again, bringing the 10 by 10 back to 70 by 25.
        QCOMPARE(button->size(), QSize(70, 25));
    }
};

QTEST_MAIN(PLImageButtonTest)
#include "pl_image_button_test.moc"
