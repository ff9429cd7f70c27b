/*
 * Writes pictures of a widget or the whole primary screen as PNG files into the directory fixed at
 * build time, creating it on first use; each grab returns the file's path, or an empty string when
 * nothing was saved.
 */
#include "platform/testing/pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace testsupport {

QString PicturePath(const QString& name) {
    const QString dir = QStringLiteral(PELORIN_TEST_PICTURE_DIR);
    QDir().mkpath(dir);
    return dir + u'/' + name + QStringLiteral(".png");
}

QString GrabPicture(QWidget* widget, const QString& name) {
    if (!widget) return QString();
    if (!widget->isVisible()) widget->show();
    // Runs pending show and layout events first, so the grab sees the laid-out widget.
    QCoreApplication::processEvents();
    const QString path = PicturePath(name);
    return widget->grab().save(path) ? path : QString();
}

QString GrabDesktopPicture(const QString& name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QString path = PicturePath(name);
    return screen && screen->grabWindow(0).save(path) ? path : QString();
}

}  // namespace testsupport
