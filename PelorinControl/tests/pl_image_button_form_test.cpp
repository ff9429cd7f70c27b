// Image buttons in a form built from a .ui file: what Designer sets reaches
// them, the form is used from the keyboard alone, its layouts keep the
// buttons' sizes, a disabled group box disables their look, a "@2x" picture
// sizes and paints in one unit, and they paint over the form's own
// background on a white and a dark palette. Each look is grabbed to
// build/<preset>/test-pictures.
#include "PelorinControl/pl_image_button.h"
#include "image_button_test_form.h"
#include "test_support.h"
#include "ui_image_button_test_form.h"

#include <QSignalSpy>
#include <QtTest>

using PelorinControl::PLImageButton;

namespace {

// The face size the picture buttons take from their up picture; the @2x button's picture gives the
// same size in its own units.
constexpr QSize kFaceSize(100, 30);

// The form shown, active, with the focus in its line edit.
struct ShownForm {
    ImageButtonTestForm form;
    // Refers into the form's generated controls; form is declared first, so it is built before
    // this reference is taken.
    Ui::ImageButtonTestForm& ui = *form.controls();

    // The window is made active and waited for before the focus is set, because the key helpers
    // below send to QApplication::focusWidget, which belongs to the active window.
    ShownForm() {
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        ui.txtName->setFocus();
    }

    // The six image buttons in the order they take the focus, with the check box left out.
    QList<PLImageButton*> buttons() const {
        return {ui.cmdAdd, ui.cmdRemove, ui.cmdPlain, ui.cmdHiDpi, ui.cmdOK, ui.cmdCancel};
    }
    // The widget's rectangle in form coordinates, so buttons inside the group box compare with
    // ones outside it and with pixels of a grab of the whole form.
    QRect inForm(const QWidget* widget) const {
        return QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size());
    }
};

QString focusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // Sends to whatever has focus now, so each call follows the focus the previous key left.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// A picture's colour at a point given in the button's pixels.
QColor pictureColour(const QPixmap& pixmap, QPoint at) {
    // Scales the point by the picture's device pixel ratio: (50, 4) on a 2x picture reads image
    // pixel (100, 8), so one point serves ordinary and high-density pictures.
    return pixmap.toImage().pixelColor(at * pixmap.devicePixelRatio());
}

// Light texts on dark window, base and button colours, with a mid grey for disabled texts, so the
// plain button's caption must contrast with a dark face.
QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
    dark.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return dark;
}

QPalette whitePalette() {
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    return white;
}

void save(const QPixmap& picture, const QString& name) {
    QVERIFY(picture.save(test_support::picturePath(name)));
}

}  // namespace

class PLImageButtonFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void designedPropertiesReachTheButtons() {
        ShownForm shown;
        auto& ui = shown.ui;
        QCOMPARE(ui.cmdAdd->Caption(), QStringLiteral("추가"));
        QCOMPARE(ui.cmdAdd->AutoSize(), PLImageButton::True);
        QVERIFY(ui.cmdAdd->UpPicture() && ui.cmdAdd->DownPicture() && ui.cmdAdd->DisablePicture());
        // Set as Designer's dynamic properties, through the meta-object.
        QCOMPARE(ui.cmdRemove->Caption(), QStringLiteral("삭제"));
        QCOMPARE(ui.cmdRemove->AutoSize(), PLImageButton::True);
        QVERIFY(ui.cmdRemove->UpPicture() && ui.cmdRemove->DisablePicture());
        // cmdPlain has no pictures and is left out of the face-size check below, as is cmdCancel.
        QVERIFY(!ui.cmdPlain->UpPicture() && !ui.cmdPlain->DownPicture());
        QCOMPARE(ui.cmdHiDpi->upPixmap().devicePixelRatio(), 2.0);
        QVERIFY(ui.cmdOK->Default() && !ui.cmdOK->Cancel());
        QVERIFY(ui.cmdCancel->Cancel() && !ui.cmdCancel->Default());
        QCOMPARE(ui.cmdCancel->ForeColor(), QColor(128, 0, 0));
        for (PLImageButton* button : {ui.cmdAdd, ui.cmdRemove, ui.cmdHiDpi, ui.cmdOK}) {
            QCOMPARE(button->size(), kFaceSize);
        }

        // The .ui's connection reaches the button's own Enabled.
        QSignalSpy changed(ui.cmdRemove, &PLImageButton::EnabledChanged);
        // The Enabled property drops while Qt's enabled state stays on, and the property procedure
        // signals exactly once.
        ui.chkAllowRemove->setChecked(false);
        QCOMPARE(ui.cmdRemove->Enabled(), PLImageButton::False);
        QVERIFY(ui.cmdRemove->isEnabled());
        QCOMPARE(changed.count(), 1);
    }

    void usedFromTheKeyboardAlone() {
        ShownForm shown;
        auto& ui = shown.ui;
        QTest::keyClicks(ui.txtName, QStringLiteral("Hong"));

        QStringList order;
        // Eight Tabs walk the seven focusable widgets after the line edit and wrap back to it,
        // proving both the order and the wrap.
        for (int i = 0; i < 8; ++i) {
            key(Qt::Key_Tab);
            order << focusName();
        }
        QCOMPARE(order, QStringList({"cmdAdd", "cmdRemove", "cmdPlain", "cmdHiDpi",
                                     "chkAllowRemove", "cmdOK", "cmdCancel", "txtName"}));

        QSignalSpy add(ui.cmdAdd, &PLImageButton::Click);
        QSignalSpy plain(ui.cmdPlain, &PLImageButton::Click);
        key(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("cmdAdd"));
        // Space and Return each give one Click, two in all; Space counts on its release, which
        // keyClick also sends.
        key(Qt::Key_Space);
        key(Qt::Key_Return);
        QCOMPARE(add.count(), 2);
        save(shown.form.grab(), QStringLiteral("form-keyboard-focus.png"));

        // Space on the check box takes the remove button's Enabled away,
        // and Tab passes it by.
        while (focusName() != QLatin1String("chkAllowRemove")) key(Qt::Key_Tab);
        key(Qt::Key_Space);
        QCOMPARE(ui.cmdRemove->Enabled(), PLImageButton::False);
        // From the check box, two Backtabs reach cmdPlain through cmdHiDpi and one more reaches
        // cmdAdd, so focus skips cmdRemove now that its Enabled is False.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("cmdPlain"));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("cmdAdd"));
        key(Qt::Key_Tab);
        // Keypad Enter on the focused cmdPlain clicks it and not the window's Default OK, whose
        // Click would have accepted the form and hidden it.
        key(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(plain.count(), 1);
        QVERIFY(shown.form.isVisible());
    }

    void returnAndEscapeCloseTheFormThroughItsButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Return: OK") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Escape: Cancel") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }

    void returnAndEscapeCloseTheFormThroughItsButtons() {
        QFETCH(int, key);
        QFETCH(int, result);
        ShownForm shown;
        QSignalSpy ok(shown.ui.cmdOK, &PLImageButton::Click);
        QSignalSpy cancel(shown.ui.cmdCancel, &PLImageButton::Click);
        QSignalSpy finished(&shown.form, &QDialog::finished);
        QTest::keyClicks(shown.ui.txtName, QStringLiteral("Hong"));
        // The key goes to the line edit, not to a button, so only the window's Default or Cancel
        // handling can click OK or Cancel.
        QTest::keyClick(shown.ui.txtName, Qt::Key(key));
        QCOMPARE(ok.count(), result == QDialog::Accepted ? 1 : 0);
        QCOMPARE(cancel.count(), result == QDialog::Rejected ? 1 : 0);
        // One finished signal: the button's slot closed the dialog once.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(shown.form.result(), result);
    }

    void aDisabledGroupBoxDrawsItsButtonsDisabled() {
        ShownForm shown;
        auto& ui = shown.ui;
        const QPoint face(50, 4);  // on the face, above the caption
        // Enabled, the face shows the up picture's own pixel there.
        QCOMPARE(ui.cmdAdd->grab().toImage().pixelColor(face),
                 pictureColour(ui.cmdAdd->upPixmap(), face));

        // Disabling the group box changes only Qt's enabled state of the buttons inside it: they
        // paint their disabled pictures while Enabled stays True.
        ui.fraActions->setEnabled(false);
        for (PLImageButton* button : {ui.cmdAdd, ui.cmdRemove}) {
            QCOMPARE(button->grab().toImage().pixelColor(face),
                     pictureColour(button->disablePixmap(), face));
            QCOMPARE(button->Enabled(), PLImageButton::True);
        }
        // The plain button's caption takes the palette's disabled text.
        const QImage plain = ui.cmdPlain->grab().toImage();
        // The grab's darkest grey, as the helper measures it, must be no darker than the palette's
        // disabled button text.
        QVERIFY(
            test_support::darkestGrey(plain) >=
            qGray(ui.cmdPlain->palette().color(QPalette::Disabled, QPalette::ButtonText).rgb()));
        // Tab skips the three buttons in the disabled group box, so from the line edit it lands on
        // cmdHiDpi.
        key(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("cmdHiDpi"));
        save(shown.form.grab(), QStringLiteral("form-disabled-group.png"));

        ui.fraActions->setEnabled(true);
        // Re-enabling the group box brings the up picture back.
        QCOMPARE(ui.cmdAdd->grab().toImage().pixelColor(face),
                 pictureColour(ui.cmdAdd->upPixmap(), face));
    }

    void layoutsKeepTheButtonsSizesAtTwoFormSizes_data() {
        QTest::addColumn<QSize>("size");
        // A 1x1 request is held up by the layouts' minimum; 760x380 stretches the layouts.
        QTest::newRow("smallest") << QSize(1, 1);
        QTest::newRow("large") << QSize(760, 380);
    }

    void layoutsKeepTheButtonsSizesAtTwoFormSizes() {
        QFETCH(QSize, size);
        ShownForm shown;
        auto& ui = shown.ui;
        shown.form.resize(size);
        // Lets the layouts apply the resize before any size is read.
        QApplication::processEvents();
        const QSize formSize = shown.form.size();
        // The form is at least the size asked for in both directions, so at 760x380 it did grow.
        QVERIFY(formSize.expandedTo(size) == formSize);

        for (PLImageButton* button : shown.buttons()) {
            if (button->isAutoSize()) {
                QCOMPARE(button->size(), kFaceSize);
            } else {
                // No caption is cut: the button is as wide as it asks.
                QVERIFY2(button->width() >= button->sizeHint().width(),
                         qPrintable(button->objectName()));
            }
            // No two buttons overlap, compared in form coordinates because some sit in the group
            // box.
            for (PLImageButton* other : shown.buttons()) {
                if (other != button) {
                    QVERIFY2(!shown.inForm(button).intersects(shown.inForm(other)),
                             qPrintable(button->objectName() + " " + other->objectName()));
                }
            }
        }
        // OK and Cancel keep to the bottom right corner, side by side.
        const QRect ok = shown.inForm(ui.cmdOK);
        const QRect cancel = shown.inForm(ui.cmdCancel);
        // Within 20 pixels of the right and bottom edges at both form sizes.
        QVERIFY(formSize.width() - cancel.right() < 20);
        QVERIFY(formSize.height() - cancel.bottom() < 20);
        QCOMPARE(ok.top(), cancel.top());
        QVERIFY(ok.right() < cancel.left());
        save(shown.form.grab(),
             QStringLiteral("form-%1x%2.png").arg(formSize.width()).arg(formSize.height()));
    }

    void paintsOverTheFormsOwnBackground_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QString>("name");
        QTest::newRow("white") << whitePalette() << QStringLiteral("white");
        QTest::newRow("dark") << darkPalette() << QStringLiteral("dark");
    }

    void paintsOverTheFormsOwnBackground() {
        QFETCH(QPalette, palette);
        QFETCH(QString, name);
        ShownForm shown;
        auto& ui = shown.ui;
        shown.form.setPalette(palette);
        // With focus on Cancel, none of the three buttons checked below is the focused one.
        ui.cmdCancel->setFocus();
        const QImage form = shown.form.grab().toImage();
        const QColor background = palette.color(QPalette::Window);

        // A round face's corners show what lies behind the button (the form,
        // or the group box on it), its middle the face.
        for (PLImageButton* button : {ui.cmdAdd, ui.cmdHiDpi, ui.cmdOK}) {
            const QRect at = shown.inForm(button);
            // Two pixels left of the button stands for what lies behind it; both corners must show
            // that colour, so the round face leaves them unpainted.
            const QColor behind = form.pixelColor(at.topLeft() - QPoint(2, 0));
            QCOMPARE(form.pixelColor(at.topLeft()), behind);
            QCOMPARE(form.pixelColor(at.bottomRight()), behind);
            QCOMPARE(form.pixelColor(at.topLeft() + QPoint(50, 4)),
                     pictureColour(button->upPixmap(), QPoint(50, 4)));
        }
        // OK sits on the form itself, so its corner is the palette's window colour.
        QCOMPARE(form.pixelColor(shown.inForm(ui.cmdOK).topLeft()),
                 palette.color(QPalette::Window));
        // The button without pictures draws its own face and a caption
        // that stands out from it on either palette.
        const QImage plain = form.copy(shown.inForm(ui.cmdPlain));
        // The face grey is sampled mid-width, three rows down; strongest is the largest grey
        // difference from it anywhere in the button and must pass 120, as must the palette's
        // button text.
        const int faceGrey = qGray(plain.pixel(plain.width() / 2, 3));
        const int textGrey = qGray(palette.color(QPalette::ButtonText).rgb());
        int strongest = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                strongest = qMax(strongest, qAbs(qGray(plain.pixel(x, y)) - faceGrey));
            }
        }
        QVERIFY2(strongest > 120, qPrintable(QString::number(strongest)));
        QVERIFY(qAbs(textGrey - faceGrey) > 120);
        QVERIFY(shown.form.grab().save(
            test_support::picturePath(QStringLiteral("form-%1.png").arg(name))));
    }

    void aHighDensityPictureSizesAndPaintsInOneUnit() {
        ShownForm shown;
        PLImageButton* button = shown.ui.cmdHiDpi;
        QCOMPARE(button->size(), kFaceSize);
        // The @2x picture gives the same face as the others, both as the size taken and as
        // sizeHint.
        QCOMPARE(button->sizeHint(), kFaceSize);

        // Drawn at twice the density, the face fills the button to its
        // bottom right corner and the caption sits in its middle.
        QPixmap sharp(kFaceSize * 2);
        // A 200x60 pixmap at ratio 2 lines its device pixels up one to one with the picture's
        // image, so (190, 30) near the right edge and (100, 6) above the caption compare directly.
        sharp.setDevicePixelRatio(2);
        sharp.fill(Qt::white);
        button->render(&sharp);
        const QImage image = sharp.toImage();
        const QImage picture = button->upPixmap().toImage();
        QCOMPARE(image.pixelColor(190, 30), picture.pixelColor(190, 30));
        QCOMPARE(image.pixelColor(100, 6), picture.pixelColor(100, 6));
        // The helper's bounds of dark pixels, with 60 as passed, must centre within 4 of x 100 and
        // 6 of y 30, the middle of the 200x60 image.
        const QRect caption = test_support::darkBounds(image, 60);
        QVERIFY(!caption.isEmpty());
        QVERIFY2(qAbs(caption.center().x() - 100) <= 4,
                 qPrintable(QString::number(caption.center().x())));
        QVERIFY2(qAbs(caption.center().y() - 30) <= 6,
                 qPrintable(QString::number(caption.center().y())));
        save(sharp, QStringLiteral("hidpi-button-at-2x.png"));
    }
};

// Runs the test class under a QApplication, which the widgets and the focus and window checks
// need.
QTEST_MAIN(PLImageButtonFormTest)
#include "pl_image_button_form_test.moc"
