// The image button in a window used from the keyboard: focus by Tab and by
// click, the focus mark, Space and Return/Enter, the window's Default and
// Cancel buttons, and a button disabled by Qt rather than by its Enabled.
#include "PelorinControl/pl_image_button.h"
#include "test_support.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using PelorinControl::PLImageButton;
using test_support::solid;

namespace {

const QColor kUp(0xDD, 0xEE, 0xFF);
const QColor kDown(0x99, 0xBB, 0xDD);
const QColor kDisabled(0xE0, 0xE0, 0xE0);

// A dialog with a line edit and three image buttons in a group box, shown
// and active so that the keyboard reaches it.
struct Window {
    QDialog dialog;
    QLineEdit* edit = new QLineEdit(&dialog);
    QGroupBox* group = new QGroupBox(QStringLiteral("단추"), &dialog);
    PLImageButton* first = new PLImageButton(group);
    PLImageButton* second = new PLImageButton(group);
    PLImageButton* third = new PLImageButton(group);

    Window() {
        auto* buttons = new QHBoxLayout(group);
        int n = 0;
        for (PLImageButton* button : {first, second, third}) {
            button->setObjectName(QStringLiteral("button%1").arg(++n));
            button->setCaption(QStringLiteral("단추 %1").arg(n));
            button->setUpPicture(solid(kUp, {90, 30}));
            button->setDownPicture(solid(kDown, {90, 30}));
            button->setDisablePicture(solid(kDisabled, {90, 30}));
            buttons->addWidget(button);
        }
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(group);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
    }

    QWidget* focus() const { return QApplication::focusWidget(); }
};

// Sends a key to whatever has the focus, as the keyboard does.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
}

void release(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
}

QColor faceColour(PLImageButton* button) {
    return button->grab().toImage().pixelColor(2, 2);
}

enum class Keys { Space, Return, Enter, ShiftReturn, RepeatedReturn, SpaceHeldAway, SpaceRepeated };

}  // namespace

Q_DECLARE_METATYPE(Keys)

class PLImageButtonKeyboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabAndClickGiveFocusAndSkipDisabledButtons() {
        Window window;
        QCOMPARE(window.focus(), window.edit);
        QTest::keyClick(window.focus(), Qt::Key_Tab);
        QCOMPARE(window.focus(), window.first);
        QTest::keyClick(window.focus(), Qt::Key_Tab);
        QCOMPARE(window.focus(), window.second);
        QTest::keyClick(window.focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(window.focus(), window.first);

        // Neither the Enabled property nor Qt's enabled state lets Tab stop.
        window.second->setEnabled(false);
        QTest::keyClick(window.focus(), Qt::Key_Tab);
        QCOMPARE(window.focus(), window.third);
        window.second->setEnabled(true);
        static_cast<QWidget*>(window.first)->setEnabled(false);
        window.edit->setFocus();
        QTest::keyClick(window.focus(), Qt::Key_Tab);
        QCOMPARE(window.focus(), window.second);

        // A click takes the focus from the line edit.
        window.edit->setFocus();
        QTest::mouseClick(window.third, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(window.focus(), window.third);

        // Disabling the focused button by its property hands the focus on.
        window.third->setEnabled(false);
        QVERIFY(window.focus() != window.third);
    }

    void focusIsMarkedOnTheFace() {
        Window window;
        window.first->setCaption(QString());
        const QImage without = window.first->grab().toImage();
        window.first->setFocus();
        const QImage with = window.first->grab().toImage();
        // A dotted mark inside the face, in the caption's colour (black).
        int marked = 0;
        for (int x = 3; x < 87; ++x) marked += with.pixelColor(x, 3) == QColor(Qt::black);
        QVERIFY2(marked > 20, qPrintable(QString::number(marked)));
        QCOMPARE(without.pixelColor(3, 3), kUp);
        QCOMPARE(with.pixelColor(1, 1), kUp);  // the face's edge stays as drawn
        with.save(test_support::picturePath(QStringLiteral("image-button-focus.png")));
    }

    void keysRaiseOneClick_data() {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");

        QTest::newRow("Space") << Keys::Space << true << 1;
        QTest::newRow("Return") << Keys::Return << true << 1;
        QTest::newRow("keypad Enter") << Keys::Enter << true << 1;
        QTest::newRow("Space on a button disabled by its property") << Keys::Space << false << 0;
        QTest::newRow("Return on a button disabled by its property") << Keys::Return << false << 0;
        QTest::newRow("Shift+Return") << Keys::ShiftReturn << true << 0;
        QTest::newRow("Return held: its repeats click no more")
            << Keys::RepeatedReturn << true << 1;
        QTest::newRow("Space held: one press, one release") << Keys::SpaceRepeated << true << 1;
        QTest::newRow("Space held while the focus leaves") << Keys::SpaceHeldAway << true << 0;
    }

    void keysRaiseOneClick() {
        QFETCH(Keys, keys);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);

        Window window;
        PLImageButton* button = window.first;
        button->setFocus();
        // A button disabled by its property gives the focus away; given it
        // back by the program, its keys still must not click.
        if (!enabled) {
            button->setEnabled(false);
            button->setFocus();
        }
        QCOMPARE(window.focus(), button);
        QSignalSpy clicked(button, &PLImageButton::Click);
        QSignalSpy dialogDone(&window.dialog, &QDialog::finished);

        switch (keys) {
            case Keys::Space:
                press(Qt::Key_Space);
                if (enabled) {
                    QCOMPARE(clicked.count(), 0);  // not yet: Space clicks on release
                    QCOMPARE(faceColour(button), kDown);
                }
                release(Qt::Key_Space);
                if (enabled) QCOMPARE(faceColour(button), kUp);
                break;
            case Keys::Return:
                press(Qt::Key_Return);
                break;
            case Keys::Enter:
                press(Qt::Key_Enter, Qt::KeypadModifier);
                break;
            case Keys::ShiftReturn:
                press(Qt::Key_Return, Qt::ShiftModifier);
                break;
            case Keys::RepeatedReturn:
                press(Qt::Key_Return);
                press(Qt::Key_Return, {}, true);
                press(Qt::Key_Return, {}, true);
                break;
            case Keys::SpaceRepeated:
                press(Qt::Key_Space);
                press(Qt::Key_Space, {}, true);
                press(Qt::Key_Space, {}, true);
                release(Qt::Key_Space);
                break;
            case Keys::SpaceHeldAway:
                press(Qt::Key_Space);
                window.edit->setFocus();
                QCOMPARE(faceColour(button), kUp);
                QTest::keyRelease(button, Qt::Key_Space);
                break;
        }
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(dialogDone.count(), 0);  // no key reached the dialog's own handling
    }

    void defaultAndCancelButtonsAnswerTheWindowsKeys() {
        Window window;
        window.second->setDefault(true);
        window.third->setCancel(true);
        QSignalSpy first(window.first, &PLImageButton::Click);
        QSignalSpy defaultClicks(window.second, &PLImageButton::Click);
        QSignalSpy cancelClicks(window.third, &PLImageButton::Click);
        QSignalSpy dialogDone(&window.dialog, &QDialog::finished);

        // From the line edit, Return goes to the Default button, Escape to
        // the Cancel button, and the dialog closes only if their handlers
        // close it.
        QTest::keyClick(window.edit, Qt::Key_Return);
        QTest::keyClick(window.edit, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(defaultClicks.count(), 2);
        QTest::keyClick(window.edit, Qt::Key_Escape);
        QCOMPARE(cancelClicks.count(), 1);
        QCOMPARE(dialogDone.count(), 0);
        QVERIFY(window.dialog.isVisible());

        // A focused image button takes Return itself.
        window.first->setFocus();
        QTest::keyClick(window.first, Qt::Key_Return);
        QCOMPARE(first.count(), 1);
        QCOMPARE(defaultClicks.count(), 2);

        // One Default per window; a Default that cannot be used swallows the
        // key without a Click.
        window.first->setDefault(true);
        QVERIFY(!window.second->Default());
        window.first->setEnabled(false);
        QTest::keyClick(window.edit, Qt::Key_Return);
        QCOMPARE(first.count(), 1);
        QCOMPARE(defaultClicks.count(), 2);
        QCOMPARE(dialogDone.count(), 0);

        // A focused button disabled by its property keeps Return from the
        // Default button.
        window.second->setDefault(true);
        window.third->setEnabled(false);
        window.third->setFocus();
        QTest::keyClick(window.third, Qt::Key_Return);
        QCOMPARE(defaultClicks.count(), 2);
        QCOMPARE(cancelClicks.count(), 1);
        window.third->setEnabled(true);

        // Without a Cancel button, Escape is the dialog's again.
        window.third->setCancel(false);
        QTest::keyClick(window.edit, Qt::Key_Escape);
        QCOMPARE(cancelClicks.count(), 1);
        QCOMPARE(dialogDone.count(), 1);
    }

    void aPageMadeAloneKeepsItsDefaultButtonInsideAnotherWindow() {
        // As a settings page is built: its own top-level first, then put
        // into a frame window.
        auto* page = new QWidget;
        auto* edit = new QLineEdit(page);
        auto* ok = new PLImageButton(page);
        ok->setDefault(true);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(edit);
        pageLayout->addWidget(ok);

        QDialog frame;
        auto* frameLayout = new QVBoxLayout(&frame);
        frameLayout->addWidget(page);
        frame.show();
        QApplication::setActiveWindow(&frame);
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QSignalSpy clicked(ok, &PLImageButton::Click);
        QSignalSpy frameDone(&frame, &QDialog::finished);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(frameDone.count(), 0);
    }

    void aDisabledParentDrawsTheButtonDisabled() {
        Window window;
        PLImageButton* button = window.first;
        QSignalSpy clicked(button, &PLImageButton::Click);
        QCOMPARE(faceColour(button), kUp);

        window.group->setEnabled(false);
        QCOMPARE(faceColour(button), kDisabled);
        QCOMPARE(button->Enabled(), PLImageButton::True);  // the property is its own
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(clicked.count(), 0);

        window.group->setEnabled(true);
        QCOMPARE(faceColour(button), kUp);

        // Without a disabled picture: the up picture with the grey caption.
        button->setDisablePicture(nullptr);
        QWidget* asWidget = button;
        asWidget->setDisabled(true);
        QCOMPARE(faceColour(button), kUp);
        const int darkest = test_support::darkestGrey(button->grab().toImage());
        QVERIFY2(darkest >= 0xCC && darkest < 0xE0, qPrintable(QString::number(darkest)));
        asWidget->setEnabled(true);
        QVERIFY(test_support::darkestGrey(button->grab().toImage()) < 80);
        QCOMPARE(button->ForeColor(), QColor(Qt::black));
    }

    void connectionsAndPropertiesReachTheEnabledProperty() {
        PLImageButton button;
        QSignalSpy changed(&button, &PLImageButton::EnabledChanged);
        QGroupBox box;
        box.setCheckable(true);
        // String-based, as a .ui file's connections are made.
        QVERIFY(QObject::connect(&box, SIGNAL(toggled(bool)), &button, SLOT(setEnabled(bool))));
        box.setChecked(false);
        QCOMPARE(button.Enabled(), PLImageButton::False);
        QVERIFY(button.isEnabled());  // Qt's own state untouched
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().first().toBool(), false);

        QVERIFY(QObject::connect(&box, SIGNAL(toggled(bool)), &button, SLOT(setDisabled(bool))));
        box.setChecked(true);  // setEnabled(true), then setDisabled(true)
        QCOMPARE(button.Enabled(), PLImageButton::False);
        QCOMPARE(changed.count(), 3);

        QVERIFY(button.setProperty("Enabled", true));
        QCOMPARE(button.Enabled(), PLImageButton::True);
        QCOMPARE(button.ForeColor(), QColor(Qt::black));
    }
};

QTEST_MAIN(PLImageButtonKeyboardTest)
#include "pl_image_button_keyboard_test.moc"
