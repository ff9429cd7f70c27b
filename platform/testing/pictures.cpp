#include "platform/testing/pictures.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

namespace testsupport {

QString GrabPicture(QWidget* widget, const QString& name) {
    if (!widget) return QString();
    if (!widget->isVisible()) widget->show();
    QCoreApplication::processEvents();
    const QString dir = QStringLiteral(PELORIN_TEST_PICTURE_DIR);
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    return widget->grab().save(path) ? path : QString();
}

}  // namespace testsupport
