// Tells once when a widget has been painted for the first time: the
// moment a window is on the screen with its contents, for start-up timing.
#pragma once

#include <QObject>

namespace mailclient::app {

class FirstPaintProbe : public QObject {
    Q_OBJECT
public:
    // Watches `widget`; the probe is a child of it.
    explicit FirstPaintProbe(QWidget* widget);

Q_SIGNALS:
    // Emitted on the event loop after the first paint has finished.
    void painted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool seen_ = false;
};

}  // namespace mailclient::app
