// Turns SIGINT and SIGTERM into a Qt signal on the user-interface thread, so
// that Ctrl-C or a kill runs the ordinary shut-down.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace mailclient::app {

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

Q_SIGNALS:
    void stopRequested(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace mailclient::app
