// The add-in's tray icon in the mail-client program on a desktop with a
// window manager and a tray (trayer), started again and again: each time the
// icon sits at the origin of the socket the tray gave it, drawn and visible,
// and stays there once the program has settled; a right click on it opens
// the tray menu by the pointer. The icon and its menu are read from the X
// server (xwininfo) and clicked with xdotool, as a user would.
// PELORIN_TRAY_STARTS sets the number of starts (default 5).
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

#include "e2e_home.h"
#include "platform/testing/desktop_session.h"
#include "platform/testing/pictures.h"

using namespace e2e;

namespace {

constexpr int kWaitMs = 60000;
const QString kClientClass = QStringLiteral("pelorin-mailclient");

// One window of `xwininfo -root -tree`.
struct XWindow {
    int depth = 0;  // indentation
    QString id;
    QString line;
    QRect relative;  // to its parent
    QPoint absolute;
};

std::vector<XWindow> windowTree(const testsupport::DesktopSession& desktop) {
    static const QRegularExpression row(QStringLiteral(
        "^( *)(0x[0-9a-f]+) .*?(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+) +\\+(-?\\d+)\\+(-?\\d+)$"));
    std::vector<XWindow> windows;
    const QString text = QString::fromUtf8(desktop.runTool(
        QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
    for (const QString& line : text.split(u'\n')) {
        const auto m = row.match(line);
        if (!m.hasMatch()) continue;
        windows.push_back({int(m.capturedLength(1)), m.captured(2), line,
                           QRect(m.captured(5).toInt(), m.captured(6).toInt(),
                                 m.captured(3).toInt(), m.captured(4).toInt()),
                           QPoint(m.captured(7).toInt(), m.captured(8).toInt())});
    }
    return windows;
}

// The client's window inside the tray's panel (the icon) and the panel's
// window that holds it (its socket); none while the tray has not embedded it.
struct Embedded {
    XWindow icon, socket;
    bool found = false;
};

Embedded embeddedIcon(const testsupport::DesktopSession& desktop) {
    const std::vector<XWindow> windows = windowTree(desktop);
    const QString panelClass = QStringLiteral("(\"panel\" \"trayer\")");
    const QString iconClass = QStringLiteral("(\"%1\" \"%1\")").arg(kClientClass);
    for (size_t p = 0; p < windows.size(); ++p) {
        if (!windows[p].line.contains(panelClass)) continue;
        for (size_t n = p + 1; n < windows.size() && windows[n].depth > windows[p].depth; ++n) {
            if (!windows[n].line.contains(iconClass)) continue;
            Embedded found{windows[n], {}, true};
            for (size_t s = n; s-- > p;)  // the nearest window above it, one level up
                if (windows[s].depth < windows[n].depth) {
                    found.socket = windows[s];
                    break;
                }
            return found;
        }
    }
    return {};
}

bool viewable(const testsupport::DesktopSession& desktop, const QString& id) {
    return desktop.runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})
        .contains("Map State: IsViewable");
}

QSet<QString> visibleClientWindows(const testsupport::DesktopSession& desktop) {
    QSet<QString> ids;
    const QByteArray out = desktop.runTool(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--class"), kClientClass});
    for (const QByteArray& id : out.split('\n'))
        if (!id.trimmed().isEmpty()) ids.insert(QString::fromLatin1(id.trimmed()));
    return ids;
}

// A window's place on the screen and whether it bypasses the window manager
// (as a pop-up menu does).
struct Placed {
    QRect rect;
    bool overrideRedirect = false;
};

Placed placedWindow(const testsupport::DesktopSession& desktop, const QString& id) {
    const QString info =
        QString::fromUtf8(desktop.runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}));
    static const QRegularExpression field(
        QStringLiteral("(Absolute upper-left X|Absolute upper-left Y|Width|Height): +(-?\\d+)"));
    QMap<QString, int> v;
    for (auto m = field.globalMatch(info); m.hasNext();) {
        const auto match = m.next();
        v.insert(match.captured(1), match.captured(2).toInt());
    }
    return {QRect(v.value(QStringLiteral("Absolute upper-left X")),
                  v.value(QStringLiteral("Absolute upper-left Y")),
                  v.value(QStringLiteral("Width")), v.value(QStringLiteral("Height"))),
            info.contains(QStringLiteral("Override Redirect State: yes"))};
}

// The screen as shown, read from the X server.
QImage screenPicture(const testsupport::DesktopSession& desktop) {
    return QImage::fromData(desktop.runTool(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}));
}

int coloursIn(const QImage& picture, const QRect& rect) {
    QSet<QRgb> colours;
    const QRect inside = rect.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

}  // namespace

class TrayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void iconSitsInItsSocketAndOpensTheMenu();
};

void TrayTest::iconSitsInItsSocketAndOpensTheMenu() {
    for (const char* tool : {"xwininfo", "xdotool", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps)")
                                 .arg(QString::fromLatin1(tool))));
    testsupport::DesktopSession desktop(QSize(1024, 768));
    if (!desktop.problem().isEmpty()) QSKIP(qPrintable(desktop.problem()));
    Home home;
    const int starts = qEnvironmentVariableIsSet("PELORIN_TRAY_STARTS")
                           ? qEnvironmentVariableIntValue("PELORIN_TRAY_STARTS")
                           : 5;
    for (int start = 1; start <= starts; ++start) {
        const QString when = QStringLiteral("start %1 of %2").arg(start).arg(starts);
        QProcess client;
        QProcessEnvironment environment = desktop.environment();
        environment.insert(QStringLiteral("PELORIN_HOME"), home.path());
        client.setProcessEnvironment(environment);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(QStringLiteral(CLIENT_PATH), {QStringLiteral("--home"), home.path()});
        QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));

        Embedded tray;
        QVERIFY2(QTest::qWaitFor([&] { return (tray = embeddedIcon(desktop)).found; }, kWaitMs),
                 qPrintable(when + QStringLiteral(": the tray never embedded the icon")));
        // Windows are put right for a few seconds after they are shown: the
        // icon is watched for longer, and never leaves its socket's origin.
        QStringList moves;
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 5000) {
            tray = embeddedIcon(desktop);
            if (!tray.found)
                moves << QStringLiteral("left the tray");
            else if (tray.icon.relative.topLeft() != QPoint(0, 0))
                moves << tray.icon.line.trimmed();
            QTest::qWait(250);
        }
        QVERIFY2(moves.isEmpty(), qPrintable(when +
                                             QStringLiteral(": the icon moved in its "
                                                            "socket:\n") +
                                             moves.join(u'\n')));
        QVERIFY2(viewable(desktop, tray.icon.id), qPrintable(when));
        QVERIFY2(tray.icon.relative.width() <= tray.socket.relative.width() &&
                     tray.icon.relative.height() <= tray.socket.relative.height(),
                 qPrintable(when + u' ' + tray.icon.line + u'/' + tray.socket.line));
        // Drawn where the socket is: its picture has more than the tray's
        // one background colour.
        const QRect iconOnScreen(tray.icon.absolute, tray.icon.relative.size());
        const QImage screen = screenPicture(desktop);
        QVERIFY2(coloursIn(screen, iconOnScreen) > 2,
                 qPrintable(when + QStringLiteral(": nothing drawn at ") +
                            QString::number(iconOnScreen.x()) + u',' +
                            QString::number(iconOnScreen.y())));
        if (start == 1)
            screen.copy(iconOnScreen.adjusted(-200, -60, 40, 40))
                .scaled(720, 400)
                .save(testsupport::PicturePath(QStringLiteral("tray-icon")));

        // A right click on the icon opens the menu by the pointer.
        const QSet<QString> before = visibleClientWindows(desktop);
        const QPoint click = iconOnScreen.center();
        desktop.runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QString::number(click.x()),
                         QString::number(click.y()), QStringLiteral("click"), QStringLiteral("3")});
        Placed menu;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QString& id : visibleClientWindows(desktop) - before)
                             if ((menu = placedWindow(desktop, id)).overrideRedirect) return true;
                         return false;
                     },
                     kWaitMs),
                 qPrintable(when + QStringLiteral(": no menu opened")));
        // Qt keeps a menu off the panel: it may open a little above the pointer.
        QVERIFY2(menu.rect.adjusted(-40, -40, 40, 40).contains(click) && menu.rect.height() > 100,
                 qPrintable(when + QStringLiteral(": menu at %1,%2 %3x%4, clicked at %5,%6")
                                       .arg(menu.rect.x())
                                       .arg(menu.rect.y())
                                       .arg(menu.rect.width())
                                       .arg(menu.rect.height())
                                       .arg(click.x())
                                       .arg(click.y())));
        if (start == 1)
            screenPicture(desktop).save(testsupport::PicturePath(QStringLiteral("tray-menu")));
        desktop.runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("key"), QStringLiteral("Escape")});

        client.terminate();
        QVERIFY2(client.waitForFinished(kWaitMs), qPrintable(when));
        QCOMPARE(client.exitCode(), 0);
    }
}

QTEST_MAIN(TrayTest)
#include "e2e_tray_qtest.moc"
