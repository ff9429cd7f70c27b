// The new-mail pop-up: its controls, the subject it shows, where it appears,
// and the check box that turns it off for good.
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/new_mail_form.h"
#include "platform/gui/form_list.h"
#include "platform/testing/markup_labels.h"
#include "platform/testing/test_support.h"
#include "platform/vb/vb.h"

using forms::NewMailForm;

class NewMailFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { engine::Option_NewMail_Ask = vb::True; }
    void cleanup() { gui::UnloadAllForms(); }

    void controlsByName() {
        auto* form = gui::Load<NewMailForm>();
        auto* title = form->findChild<QLabel*>("lbWindowTitle");
        auto* subject = form->findChild<QLabel*>("lbSubject");
        auto* dontShow = form->findChild<QCheckBox*>("cbDontShow");
        QVERIFY(title && subject && dontShow && form->findChild<QLabel*>("pbHeader"));
        QCOMPARE(title->text(), QStringLiteral("새 메일 검사중 ..."));
        QCOMPARE(subject->text(), QStringLiteral("..."));
        QCOMPARE(dontShow->text(), QStringLiteral("앞으로 보이지 않음"));
        QVERIFY(!dontShow->isChecked());
        QVERIFY(form->isHidden());
    }

    void subjectIsCutAfterTwentyCharacters_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("20 characters whole")
            << QStringLiteral("가나다라마바사아자차카타파하abcdef")
            << QStringLiteral("가나다라마바사아자차카타파하abcdef");
        QTest::newRow("21 characters cut")
            << QStringLiteral("가나다라마바사아자차카타파하abcdefg")
            << QStringLiteral("가나다라마바사아자차카타파하abcdef...");
        QTest::newRow("long ASCII") << QString(300, u'x') << QString(20, u'x') + "...";
    }
    void subjectIsCutAfterTwentyCharacters() {
        QFETCH(QString, subject);
        QFETCH(QString, shown);
        auto* form = gui::Load<NewMailForm>();
        form->SetSubject(subject);
        QCOMPARE(form->shownSubject(), shown);
    }

    // A subject is shown as the characters it has: read as markup it could
    // name a file of this machine as a picture or tie up the layout.
    void subjectThatLooksLikeMarkupIsShownAsText_data() {
        QTest::addColumn<QString>("subject");
        QTest::newRow("picture of a device") << QStringLiteral("<img src=/dev/zero>");
        QTest::newRow("table") << QStringLiteral("<table><tr><td>광고");
        QTest::newRow("bold") << QStringLiteral("<b>무료</b> 쿠폰");
    }
    void subjectThatLooksLikeMarkupIsShownAsText() {
        QFETCH(QString, subject);
        auto* form = gui::Load<NewMailForm>();
        form->NewMailStart();
        form->SetSubject(subject);
        QCOMPARE(form->shownSubject(), subject);
        QCOMPARE(testsupport::LabelsReadingMarkup(*form, subject), QStringList());
    }

    void startShowsItTopRightAboveAllOthers() {
        auto* form = gui::Load<NewMailForm>();
        form->NewMailStart();
        QVERIFY(form->isVisible());
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(form->shownSubject(), QString());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // 50 pixels from the screen's top and right edges (one pixel of
        // rounding through twips allowed).
        const QRect placed = form->geometry();
        QVERIFY2(qAbs(screen.width() - (placed.x() + placed.width()) - 50) <= 1,
                 qPrintable(QStringLiteral("right gap %1")
                                .arg(screen.width() - (placed.x() + placed.width()))));
        QVERIFY(qAbs(placed.y() - 50) <= 1);

        form->SetSubject(QStringLiteral("[광고] 새해 특가 안내"));
        const QString picture = testsupport::GrabPicture(form, QStringLiteral("new_mail_form"));
        QVERIFY(!picture.isEmpty());

        // A second start while it is up changes nothing.
        form->NewMailStart();
        QCOMPARE(form->shownSubject(), QStringLiteral("[광고] 새해 특가 안내"));

        form->NewMailEnd();
        QVERIFY(form->isHidden());
        QCOMPARE(engine::Option_NewMail_Ask, vb::True);
    }

    void turnedOffItNeverShows() {
        engine::Option_NewMail_Ask = vb::False;
        auto* form = gui::Load<NewMailForm>();
        form->NewMailStart();
        QVERIFY(form->isHidden());
    }

    void closeBoxDoesNotCloseIt() {
        auto* form = gui::Load<NewMailForm>();
        form->NewMailStart();
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(gui::Loaded<NewMailForm>(), form);
    }

    void tickingTheBoxTurnsItOffAndUnloadsIt() {
        auto* form = gui::Load<NewMailForm>();
        form->NewMailStart();
        QPointer<NewMailForm> guard(form);
        form->findChild<QCheckBox*>("cbDontShow")->click();
        QVERIFY(form->isHidden());
        QCOMPARE(engine::Option_NewMail_Ask, vb::False);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(gui::Loaded<NewMailForm>(), nullptr);

        // A new pop-up starts unchecked; its end turns the pop-up on again,
        // as the options page can.
        engine::Option_NewMail_Ask = vb::True;
        gui::Load<NewMailForm>()->NewMailEnd();
        QCOMPARE(engine::Option_NewMail_Ask, vb::True);
    }

    void unloadStoresTheBox() {
        auto* form = gui::Load<NewMailForm>();
        {
            // Ticked without its click handler; the blocker ends before the
            // unload deletes the box it would unblock.
            const QSignalBlocker quiet(form->findChild<QCheckBox*>("cbDontShow"));
            form->findChild<QCheckBox*>("cbDontShow")->setChecked(true);
        }
        gui::Unload<NewMailForm>();
        QCOMPARE(engine::Option_NewMail_Ask, vb::False);
    }
};

QTEST_MAIN(NewMailFormTest)
#include "new_mail_form_qtest.moc"
