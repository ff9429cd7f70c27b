// The settings pages' dialogs open over the page that opens them, on a
// desktop with a window manager and a tray panel: the server test's answer
// and its error box (which names no window), the rule wizard, the address
// import and the list help. A dialog is
// centred on its page and moved inside the screen's available area when the
// page sits at an edge; the help opens a little right of and below the
// page's corner. The dialogs are shown by this program run again as a child
// on a private desktop; the child reports their frames.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QTcpServer>
#include <QTest>
#include <QWindow>
#include <functional>

#include "PelorinCommon/help_forms.h"
#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinCommon/pelorin_util.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/forms/filter_wizard_form.h"
#include "PelorinOutlook/forms/import_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "platform/gui/form_list.h"
#include "platform/gui/twips.h"
#include "platform/gui/window_placement.h"
#include "platform/testing/desktop_session.h"
#include "platform/testing/modal_dialog_driver.h"
#include "platform/testing/pictures.h"
#include "platform/testing/window_frames.h"

namespace {

using testsupport::ParseRect;
using testsupport::RectText;

constexpr char kProbeVariable[] = "PELORIN_DIALOGS_OVER_OWNER_PROBE";

// A port nobody listens on: the server test fails at once with its box.
int closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

struct Opening {
    QString name;
    QString pageKey;
    // Makes the page open its dialog (returns once the dialog is closed).
    std::function<void(QWidget* page)> open;
    // Closes the dialog.
    std::function<void(QWidget* dialog)> close;
    // Opens at a point near the page's corner rather than centred on it.
    bool helpAtCorner = false;
};

// The child: opens each dialog over its page with the page where the program
// shows it and at two edges of the screen; prints "dialog (where)|dialog
// frame|the frame wanted|page frame|area" per dialog.
int runProbe(int argc, char** argv) {
    QApplication app(argc, argv);
    formtest::FormProfile profile;
    QTemporaryDir lists;
    PelorinEmail emails;
    emails.InitPelorinEmail(lists.filePath(QStringLiteral("email.dat")));
    emails.AddEmailData(QStringLiteral("kim@example.com"), 1, 3);
    engine::UserEmailList = &emails;
    PelorinFilter rules;
    rules.InitPelorinFilter(lists.filePath(QStringLiteral("filter.dat")));
    engine::UserFilterList = &rules;
    host::Util = std::make_unique<PelorinUtil>();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto reject = [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); };
    const std::vector<Opening> openings = {
        {QStringLiteral("server test"), QStringLiteral("M_Option_Warn"),
         [](QWidget* page) {
             settingstest::control<QLineEdit>(page, "tbSmtp")->setText(QStringLiteral("127.0.0.1"));
             settingstest::control<QLineEdit>(page, "tbPort")
                 ->setText(QString::number(closedPort()));
             settingstest::press(page, "cmdConnect");
         },
         reject},
        {QStringLiteral("server test error"), QStringLiteral("M_Option_Warn"),
         [](QWidget* page) {
             // Not a port: the add-in's error box, which names no window
             // (the page's own box on typing it is not this test's).
             auto* port = settingstest::control<QLineEdit>(page, "tbPort");
             const QSignalBlocker quiet(port);
             port->setText(QStringLiteral("smtp"));
             settingstest::press(page, "cmdConnect");
         },
         reject},
        {QStringLiteral("rule wizard"), QStringLiteral("M_Filter_Private"),
         [](QWidget* page) { settingstest::press(page, "cmdBLInsert"); }, reject},
        {QStringLiteral("import"), QStringLiteral("M_Filter_Email"),
         [](QWidget* page) { settingstest::press(page, "cmdFRImport"); }, reject},
        {QStringLiteral("list help"), QStringLiteral("M_Filter_Email"),
         [](QWidget* page) {
             Q_EMIT settingstest::control<QLabel>(page, "lbFriendDetailHelp")
                 ->linkActivated(QStringLiteral("help"));
         },
         [](QWidget* dialog) { dialog->close(); }, true},
    };
    enum Where { AsOpened, BottomRight, TopLeft };
    const std::pair<Where, QString> places[] = {
        {AsOpened, QStringLiteral("page as opened")},
        {BottomRight, QStringLiteral("page at the bottom right")},
        {TopLeft, QStringLiteral("page at the top left")}};
    for (const Opening& opening : openings) {
        for (const auto& [where, placeName] : places) {
            settings::ShowPageCentred(opening.pageKey);
            QWidget* page = settings::LoadPage(opening.pageKey);
            testsupport::WaitUntilFramed(page);
            if (where != AsOpened) {
                const QRect frame = testsupport::FrameOnDisplay(page);
                const QRect placed = gui::FrameInsideArea(
                    frame.translated(where == BottomRight ? area.bottomRight() - frame.bottomRight()
                                                          : area.topLeft() - frame.topLeft()),
                    area);
                page->move(placed.topLeft());
                (void)QTest::qWaitFor([&] { return testsupport::FrameOnDisplay(page) == placed; },
                                      5000);
            }
            // The user works in the page: it is the active window.
            page->activateWindow();
            (void)QTest::qWaitForWindowActive(page, 5000);
            const QString name = QStringLiteral("%1 (%2)").arg(opening.name, placeName);
            testsupport::ModalDialogDriver driver;
            driver.answerNext([&](QWidget* dialog) {
                testsupport::WaitUntilFramed(dialog);
                testsupport::SettledFrame(dialog, area);
                // Both frames as the X server has them: Qt's copy of a
                // pop-up's place is sometimes an early 0,0.
                const QRect owner = testsupport::FrameOnDisplay(page);
                QRect wanted(QPoint(), testsupport::FrameOnDisplay(dialog).size());
                if (opening.helpAtCorner)  // 500 twips right of and below the page's corner
                    wanted.moveTopLeft(owner.topLeft() +
                                       QPoint(gui::TwipsToPixelsX(500), gui::TwipsToPixelsY(500)));
                else
                    wanted.moveCenter(owner.center());
                wanted = gui::FrameInsideArea(wanted, area);
                const QRect frame = testsupport::SettledFrameOnDisplay(dialog, wanted);
                std::printf(
                    "%s|%s|%s|%s|%s\n", name.toUtf8().constData(),
                    RectText(frame).toUtf8().constData(), RectText(wanted).toUtf8().constData(),
                    RectText(owner).toUtf8().constData(), RectText(area).toUtf8().constData());
                std::fflush(stdout);
                testsupport::GrabDesktopPicture(QStringLiteral("dialog-over-page-%1")
                                                    .arg(name)
                                                    .remove(u'(')
                                                    .remove(u')')
                                                    .replace(u' ', u'-'));
                opening.close(dialog);
            });
            opening.open(page);
            // The server test answers once its call has come back.
            (void)QTest::qWaitFor([&] { return driver.answered() > 0; }, 60000);
            if (!driver.failures().isEmpty())
                std::fprintf(stderr, "%s: %s\n", name.toUtf8().constData(),
                             driver.failures().join(u'\n').toUtf8().constData());
            page->hide();
        }
    }
    gui::UnloadAllForms();
    host::Util.reset();
    engine::UserEmailList = nullptr;
    engine::UserFilterList = nullptr;
    return 0;
}

}  // namespace

class DialogsOverOwnerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogsOpenOverTheirPage() {
        testsupport::DesktopSession desktop(QSize(1024, 768));
        if (!desktop.problem().isEmpty()) QSKIP(qPrintable(desktop.problem()));
        const auto probe = desktop.runProbe(kProbeVariable, 240000);
        QVERIFY2(probe.finished, qPrintable(probe.out + probe.errors));
        QCOMPARE(probe.exitCode, 0);
        const QString& out = probe.out;
        const QString& errors = probe.errors;
        int dialogs = 0;
        QStringList wrong;
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(u'|');
            if (parts.size() != 5) continue;
            ++dialogs;
            const QRect dialog = ParseRect(parts[1]);
            const QRect wanted = ParseRect(parts[2]);
            const QRect area = ParseRect(parts[4]);
            QCOMPARE(area, desktop.workArea());  // the tray's panel is left out
            if (!testsupport::NearlyAt(dialog, wanted) || !area.contains(dialog))
                wrong << QStringLiteral("%1: frame %2, wanted %3 (page %4)")
                             .arg(parts[0], parts[1], parts[2], parts[3]);
        }
        QVERIFY2(dialogs == 15, qPrintable(out + errors));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kProbeVariable)) return runProbe(argc, argv);
    QApplication app(argc, argv);
    DialogsOverOwnerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialogs_over_owner_qtest.moc"
