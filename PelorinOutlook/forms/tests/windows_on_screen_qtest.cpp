// The add-in's windows open inside the screen's available area on a desktop
// with a window manager and a tray panel, at the smallest screen the add-in
// is used on and at a large one: the check log, the warning-mail window, the
// notice window and the others, each as the add-in shows it and again after
// a position off the screen (as one stored by a run on a larger screen).
// The windows are shown by this program run again as a child on a private
// desktop; the child reports their frames.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/filtering_progress_form.h"
#include "PelorinOutlook/forms/mail_info_form.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/notice_form.h"
#include "PelorinOutlook/forms/send_mail_form.h"
#include "PelorinOutlook/forms/tests/form_profile.h"
#include "platform/gui/form_list.h"
#include "platform/testing/desktop_session.h"
#include "platform/testing/pictures.h"
#include "platform/testing/window_frames.h"

namespace {

constexpr char kProbeVariable[] = "PELORIN_ADDIN_WINDOWS_PROBE";
constexpr int kWindows = 6;

int runProbe(int argc, char** argv) {
    QApplication app(argc, argv);
    formtest::FormProfile profile;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString size = QStringLiteral("%1x%2")
                             .arg(QGuiApplication::primaryScreen()->size().width())
                             .arg(QGuiApplication::primaryScreen()->size().height());
    const std::vector<std::pair<QString, std::function<QWidget*()>>> windows = {
        {QStringLiteral("check log"),
         [] {
             QWidget* w = gui::Load<forms::FilterResultForm>();
             w->show();
             return w;
         }},
        {QStringLiteral("warning mail"),
         [] {
             QWidget* w = gui::Load<forms::SendMailForm>();
             w->show();
             return w;
         }},
        {QStringLiteral("notice"),
         [] {
             // No server answers here: the window says it could not fetch the notice.
             NoticeForm::instance().ShowNotice(QStringLiteral("http://127.0.0.1:9/notice.html"));
             return static_cast<QWidget*>(&NoticeForm::instance());
         }},
        {QStringLiteral("main form"),
         [] {
             MainForm::instance().show();
             return static_cast<QWidget*>(&MainForm::instance());
         }},
        {QStringLiteral("mail info"),
         [] {
             QWidget* w = gui::Load<forms::MailInfoForm>();
             w->show();
             return w;
         }},
        {QStringLiteral("check progress"),
         [] {
             QWidget* w = gui::Load<forms::FilteringProgressForm>();
             w->show();
             return w;
         }},
    };
    for (const auto& [name, showIt] : windows) {
        QWidget* window = showIt();
        testsupport::WaitUntilFramed(window);
        testsupport::ReportFrame(name, window, area);
        // The whole desktop, frame and tray included, beside the window's own picture.
        const QString picture = testsupport::GrabPicture(
            window, QStringLiteral("on-screen-%1-%2").arg(size, QString(name).replace(u' ', u'-')));
        if (!picture.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString(picture).replace(QStringLiteral(".png"), QStringLiteral("-desktop.png")));
        // As after a restart with a position stored on a larger screen.
        window->hide();
        window->move(area.right() + 400, area.bottom() + 300);
        window->show();
        testsupport::WaitUntilFramed(window);
        testsupport::ReportFrame(name + QStringLiteral(" (stored position off the screen)"), window,
                                 area);
        window->hide();
    }
    gui::UnloadAllForms();
    return 0;
}

}  // namespace

class WindowsOnScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void framesLieInsideTheAvailableArea_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    void framesLieInsideTheAvailableArea() {
        QFETCH(QSize, screen);
        testsupport::DesktopSession desktop(screen);
        if (!desktop.problem().isEmpty()) QSKIP(qPrintable(desktop.problem()));
        const auto probe = desktop.runProbe(kProbeVariable, 120000);
        QVERIFY2(probe.finished, qPrintable(probe.out + probe.errors));
        QCOMPARE(probe.exitCode, 0);
        const QString& out = probe.out;
        const QString& errors = probe.errors;
        int windows = 0;
        QStringList outside;
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(u'|');
            if (parts.size() != 3) continue;
            ++windows;
            const QRect frame = testsupport::ParseRect(parts[1]);
            const QRect area = testsupport::ParseRect(parts[2]);
            QCOMPARE(area, desktop.workArea());  // the tray's panel is left out
            if (!area.contains(frame))
                outside
                    << QStringLiteral("%1: frame %2 outside %3").arg(parts[0], parts[1], parts[2]);
        }
        QVERIFY2(windows == 2 * kWindows, qPrintable(out + errors));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kProbeVariable)) return runProbe(argc, argv);
    QApplication app(argc, argv);
    WindowsOnScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "windows_on_screen_qtest.moc"
