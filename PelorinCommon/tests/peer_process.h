// Starts a server peer for a test and stops it when the test is done.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>

namespace testpeer {

inline QString sourceDir() {
    const char* dir = std::getenv("PELORIN_SOURCE_DIR");
    return dir ? QString::fromLocal8Bit(dir) : QStringLiteral(__FILE__ "/../../..");
}

// A peer that prints the port it listens on as its first line.
class Peer {
public:
    Peer(const QString& program, const QStringList& arguments) {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        port_ = process_.readLine().trimmed().toInt();
    }
    ~Peer() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    int port() const { return port_; }  // 0 when the peer did not start

private:
    QProcess process_;
    int port_ = 0;
};

}  // namespace testpeer
