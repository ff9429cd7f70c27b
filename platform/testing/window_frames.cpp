/*
 * Helpers for the window-placement probes: they wait for a window to be exposed and framed, read
 * its frame from Qt's handle or from xwininfo and xprop by window id, and compare frames with a
 * small tolerance. RectText writes the "x y width height" form that ParseRect reads back from the
 * "name|frame|area" lines that ReportFrame prints.
 */
#include "platform/testing/window_frames.h"

#include <QMap>
#include <QMargins>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

void WaitUntilFramed(QWidget* window) {
    (void)QTest::qWaitForWindowExposed(window, 5000);
    // Frame margins stay zero until the window manager has framed the window; this waits up to 100
    // × 30 ms = 3 s for them, then 300 ms more for the moves that follow. A window that never gets
    // exposed or framed just runs out the waits.
    for (int i = 0; i < 100 && window->windowHandle()->frameMargins().isNull(); ++i)
        QTest::qWait(30);
    QTest::qWait(300);
}

QRect SettledFrame(QWidget* window, const QRect& area) {
    const auto frame = [&] { return window->windowHandle()->frameGeometry(); };
    (void)QTest::qWaitFor([&] { return area.contains(frame()); }, 10000);
    return frame();
}

QRect FrameOnDisplay(const QWidget* window) {
    // The window's own handle: a widget's winId() can name a native window
    // made before Qt made the one it shows.
    const QWindow* handle = window->windowHandle();
    const WId id = handle ? handle->winId() : window->winId();
    const auto ask = [&](const QString& tool, const QStringList& arguments) {
        QProcess process;
        // Each tool gets "-id <decimal id>" before its own arguments; a tool that does not finish
        // within 10 s gives empty text.
        process.start(tool, QStringList{QStringLiteral("-id"), QString::number(id)} + arguments);
        return process.waitForFinished(10000)
                   ? QString::fromLocal8Bit(process.readAllStandardOutput())
                   : QString();
    };
    static const QRegularExpression number(
        QStringLiteral("(Absolute upper-left X|Absolute upper-left Y|Width|Height):\\s+(-?\\d+)"));
    QMap<QString, int> client;
    for (auto m = number.globalMatch(ask(QStringLiteral("xwininfo"), {})); m.hasNext();) {
        const auto match = m.next();
        client.insert(match.captured(1), match.captured(2).toInt());
    }
    // All four values are needed; without them (tool missing, window gone) the frame is unknown
    // and an empty QRect is returned.
    if (client.size() != 4) return {};
    // The window manager's frame around it: left, right, top, bottom.
    static const QRegularExpression extents(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const auto m =
        extents.match(ask(QStringLiteral("xprop"), {QStringLiteral("_NET_FRAME_EXTENTS")}));
    // xprop lists the extents as left, right, top, bottom while QMargins takes left, top, right,
    // bottom, hence captures 1, 3, 2, 4. For example "= 2, 2, 24, 4" gives left 2, top 24, right
    // 2, bottom 4. With no such property the client rectangle comes back unframed.
    const QMargins frame = m.hasMatch() ? QMargins(m.captured(1).toInt(), m.captured(3).toInt(),
                                                   m.captured(2).toInt(), m.captured(4).toInt())
                                        : QMargins();
    // Example: a client at 100,124 of 400×300 with those extents gives 98,100 of 404×328.
    return QRect(client.value(QStringLiteral("Absolute upper-left X")),
                 client.value(QStringLiteral("Absolute upper-left Y")),
                 client.value(QStringLiteral("Width")), client.value(QStringLiteral("Height")))
        .marginsAdded(frame);
}

bool NearlyAt(const QRect& frame, const QRect& wanted) {
    const QPoint off = frame.topLeft() - wanted.topLeft();
    // Only the position is allowed 4 pixels either way; the size must match exactly, so 102,97
    // against 100,100 passes but 105,100 does not.
    return std::abs(off.x()) <= 4 && std::abs(off.y()) <= 4 && frame.size() == wanted.size();
}

QRect SettledFrameOnDisplay(const QWidget* window, const QRect& wanted) {
    QRect frame;
    (void)QTest::qWaitFor([&] { return NearlyAt(frame = FrameOnDisplay(window), wanted); }, 10000);
    return frame;
}

void ReportFrame(const QString& name, QWidget* window, const QRect& area) {
    // A line reads like "main|98 100 404 328|0 0 1024 744": the name, the settled frame, then the
    // area it was waited into.
    std::printf("%s|%s|%s\n", name.toUtf8().constData(),
                RectText(SettledFrame(window, area)).toUtf8().constData(),
                RectText(area).toUtf8().constData());
    // Flushed at once so the test reading this output gets each line even if the probe is stopped
    // afterwards.
    std::fflush(stdout);
}

QString RectText(const QRect& r) {
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect ParseRect(const QString& text) {
    const QStringList n = text.split(u' ');
    // Any other number of fields gives an empty QRect; a field that is not a number becomes 0.
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

}  // namespace testsupport
