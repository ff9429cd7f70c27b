#include "mailclient/app/first_paint_probe.h"

#include <QEvent>
#include <QWidget>

namespace mailclient::app {

FirstPaintProbe::FirstPaintProbe(QWidget* widget) : QObject(widget) {
    widget->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !seen_) {
        seen_ = true;
        watched->removeEventFilter(this);
        // Queued: the rest of the window's repaint and its flush to the
        // screen come first.
        QMetaObject::invokeMethod(this, &FirstPaintProbe::painted, Qt::QueuedConnection);
    }
    return false;
}

}  // namespace mailclient::app
