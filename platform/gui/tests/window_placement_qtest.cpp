// Every window opens inside the screen's available area (the screen less the
// panel with the tray), framed by a real window manager: a window larger than
// the area, one placed below or beside the screen (as a stored position of an
// earlier run on a larger screen places it), a dialog over it, a message box;
// a dialog opens centred over its window each time; windows the window
// manager does not frame (menus, tool tips, a window bypassing it) are left
// where they are put.
// The windows are shown by this program run again as a child on a private
// desktop of each size; the child reports their frames.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "platform/gui/window_placement.h"
#include "platform/testing/desktop_session.h"
#include "platform/testing/window_frames.h"

namespace {

using testsupport::ParseRect;
using testsupport::RectText;
using testsupport::ReportFrame;
using testsupport::WaitUntilFramed;

constexpr char kProbeVariable[] = "PELORIN_WINDOW_PLACEMENT_PROBE";

// The child: shows each window, prints "name|frame|available area" per line.
int runProbe(int argc, char** argv) {
    QApplication app(argc, argv);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<std::pair<QString, std::function<QWidget*()>>> windows;
    auto sized = [](QWidget* w, int width, int height) {
        w->resize(width, height);
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(new QLabel(QStringLiteral("창의 내용"), w));
        return w;
    };
    windows.push_back(
        {QStringLiteral(
             "a little larger than the smaller screen, never placed, the first of its program"),
         [&] {
             // As the mail client's explorer: a main window with a status line,
             // raised and activated as it is shown.
             auto* main = new QMainWindow;
             main->setCentralWidget(new QLabel(QStringLiteral("메일 목록")));
             main->statusBar()->showMessage(QStringLiteral("준비"));
             main->resize(1100, 700);
             main->show();
             main->raise();
             main->activateWindow();
             return static_cast<QWidget*>(main);
         }});
    windows.push_back({QStringLiteral("larger than the screen, never placed"),
                       [&] { return sized(new QWidget, 1900, 1300); }});
    windows.push_back({QStringLiteral("ends below the screen"), [&] {
                           QWidget* w = sized(new QWidget, 520, 460);
                           w->move(area.right() - 600, area.bottom() - 445);
                           return w;
                       }});
    windows.push_back({QStringLiteral("stored position off the screen"), [&] {
                           QWidget* w = sized(new QWidget, 860, 420);
                           w->move(2500, 1800);
                           return w;
                       }});
    windows.push_back({QStringLiteral("stored position left of and above the screen"), [&] {
                           QWidget* w = sized(new QWidget, 400, 300);
                           w->move(-700, -500);
                           return w;
                       }});
    windows.push_back({QStringLiteral("taller than the screen at its top"), [&] {
                           QWidget* w = sized(new QWidget, 500, 1400);
                           w->move(area.topLeft());
                           return w;
                       }});
    windows.push_back({QStringLiteral("dialog over a window low on the screen"), [&] {
                           QWidget* owner = sized(new QWidget, 300, 200);
                           owner->move(area.left() + 20, area.bottom() - 150);
                           owner->show();
                           WaitUntilFramed(owner);
                           auto* dialog = new QDialog(owner);
                           sized(dialog, 500, 600);
                           return static_cast<QWidget*>(dialog);
                       }});
    windows.push_back({QStringLiteral("message box"), [&] {
                           auto* box =
                               new QMessageBox(QMessageBox::Information, QStringLiteral("펠로린"),
                                               QStringLiteral("검사가 끝났습니다."),
                                               QMessageBox::Ok | QMessageBox::Cancel);
                           box->move(area.right() - 50, area.bottom() - 20);
                           return static_cast<QWidget*>(box);
                       }});
    windows.push_back({QStringLiteral("shown again after being moved off the screen"), [&] {
                           QWidget* w = sized(new QWidget, 450, 350);
                           w->show();
                           WaitUntilFramed(w);
                           w->hide();
                           w->move(area.right() - 100, area.bottom() + 100);
                           return w;
                       }});
    for (auto& [name, make] : windows) {
        QWidget* window = make();
        window->setWindowTitle(name);
        window->show();
        WaitUntilFramed(window);
        // A window left outside is reported only when it stays there.
        ReportFrame(name, window, area);
    }

    // Windows with a place of their own: "name|frame|area|the frame wanted",
    // the frames as the X server has them.
    const auto reportWanted = [&](const QString& name, QWidget* window, const QRect& wanted) {
        std::printf(
            "%s|%s|%s|%s\n", name.toUtf8().constData(),
            RectText(testsupport::SettledFrameOnDisplay(window, wanted)).toUtf8().constData(),
            RectText(area).toUtf8().constData(), RectText(wanted).toUtf8().constData());
        std::fflush(stdout);
    };
    // A dialog is centred over its window each time it is shown, wherever
    // the window has gone meanwhile.
    QWidget* owner = sized(new QWidget, 400, 300);
    owner->setWindowTitle(QStringLiteral("owner"));
    owner->move(area.topLeft() + QPoint(20, 20));
    owner->show();
    WaitUntilFramed(owner);
    auto* dialog = new QDialog(owner);
    sized(dialog, 300, 150);
    for (const QPoint& ownerAt :
         {area.topLeft() + QPoint(20, 20), area.bottomRight() - QPoint(440, 350)}) {
        const QRect before = testsupport::FrameOnDisplay(owner);
        owner->move(ownerAt);
        if (before.topLeft() != ownerAt)
            (void)QTest::qWaitFor([&] { return testsupport::FrameOnDisplay(owner) != before; },
                                  5000);
        dialog->show();
        WaitUntilFramed(dialog);
        testsupport::SettledFrame(dialog, area);
        QRect wanted(QPoint(), testsupport::FrameOnDisplay(dialog).size());
        wanted.moveCenter(testsupport::FrameOnDisplay(owner).center());
        reportWanted(QStringLiteral("dialog shown again over its moved window (%1,%2)")
                         .arg(ownerAt.x())
                         .arg(ownerAt.y()),
                     dialog, wanted);
        dialog->hide();
    }
    // Windows the window manager does not frame are left where they are
    // put, partly off the screen too: a window bypassing it (as the tray
    // icon's, whose place becomes one inside the tray), a pop-up menu and a
    // tool tip, which place themselves.
    const auto shownUnframed = [&](const QString& name, QWidget* window, const QRect& wanted) {
        (void)QTest::qWaitForWindowExposed(window, 5000);
        QTest::qWait(300);
        reportWanted(name, window, wanted);
        window->hide();
    };
    const QRect offTheCorner(area.right() - 10, area.bottom() - 10, 22, 22);
    auto* bypassing =
        new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    bypassing->setGeometry(offTheCorner);
    bypassing->show();
    shownUnframed(QStringLiteral("window bypassing the window manager"), bypassing, offTheCorner);
    auto* menu = new QMenu;
    for (int n = 0; n < 8; ++n) menu->addAction(QStringLiteral("메뉴 항목 %1").arg(n));
    menu->popup(area.bottomRight() - QPoint(10, 10));
    shownUnframed(QStringLiteral("pop-up menu"), menu, menu->geometry());
    auto* tip = new QLabel(QStringLiteral("도움말 풍선"), nullptr, Qt::ToolTip);
    tip->setGeometry(offTheCorner.adjusted(0, 0, 60, 0));
    tip->show();
    shownUnframed(QStringLiteral("tool tip"), tip, offTheCorner.adjusted(0, 0, 60, 0));
    return 0;
}

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frameInsideArea_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("placed");
        const QRect area(0, 0, 1600, 968);
        QTest::newRow("inside stays") << QRect(10, 20, 300, 200) << area << QRect(10, 20, 300, 200);
        QTest::newRow("15 px below")
            << QRect(100, 783, 520, 200) << area << QRect(100, 768, 520, 200);
        QTest::newRow("right of it")
            << QRect(1500, 10, 300, 200) << area << QRect(1300, 10, 300, 200);
        QTest::newRow("above and left")
            << QRect(-50, -80, 300, 200) << area << QRect(0, 0, 300, 200);
        QTest::newRow("taller than it")
            << QRect(100, 100, 300, 2000) << area << QRect(100, 0, 300, 968);
        QTest::newRow("area not at the origin")
            << QRect(0, 0, 300, 200) << QRect(0, 30, 1024, 738) << QRect(0, 30, 300, 200);
    }
    void frameInsideArea() {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QRect, placed);
        QCOMPARE(gui::FrameInsideArea(frame, area), placed);
    }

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
            if (parts.size() != 3 && parts.size() != 4) continue;
            ++windows;
            const QRect frame = ParseRect(parts[1]);
            const QRect area = ParseRect(parts[2]);
            // Qt's area is the window manager's: the panel is left out.
            QCOMPARE(area, desktop.workArea());
            if (parts.size() == 4) {
                if (!testsupport::NearlyAt(frame, ParseRect(parts[3])))
                    outside << QStringLiteral("%1: frame %2, wanted %3")
                                   .arg(parts[0], parts[1], parts[3]);
            } else if (!area.contains(frame)) {
                outside
                    << QStringLiteral("%1: frame %2 outside %3").arg(parts[0], parts[1], parts[2]);
            }
        }
        QVERIFY2(windows == 14, qPrintable(out + errors));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kProbeVariable)) return runProbe(argc, argv);
    QApplication app(argc, argv);
    WindowPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_placement_qtest.moc"
