#include "platform/testing/window_frames.h"

#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace testsupport {

void WaitUntilFramed(QWidget* window) {
    (void)QTest::qWaitForWindowExposed(window, 5000);
    for (int i = 0; i < 100 && window->windowHandle()->frameMargins().isNull(); ++i)
        QTest::qWait(30);
    QTest::qWait(300);
}

QRect SettledFrame(QWidget* window, const QRect& area) {
    const auto frame = [&] { return window->windowHandle()->frameGeometry(); };
    (void)QTest::qWaitFor([&] { return area.contains(frame()); }, 10000);
    return frame();
}

void ReportFrame(const QString& name, QWidget* window, const QRect& area) {
    std::printf("%s|%s|%s\n", name.toUtf8().constData(),
                RectText(SettledFrame(window, area)).toUtf8().constData(),
                RectText(area).toUtf8().constData());
    std::fflush(stdout);
}

QString RectText(const QRect& r) {
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect ParseRect(const QString& text) {
    const QStringList n = text.split(u' ');
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

}  // namespace testsupport
