/*
 * Drives a QTcpSocket in the manner of a WinSock control. Socket signals become ConnectEvent,
 * CloseEvent and ErrorEvent, and Qt socket errors are mapped to WinSock numbers. The closing_ flag
 * is set around each abort, so only a close by the peer raises CloseEvent.
 */
#include "PelorinCommon/winsock_control.h"

#include <QMetaObject>

WinsockControl::WinsockControl(QObject* parent) : QObject(parent) {
    connect(&socket_, &QTcpSocket::connected, this, [this] { Q_EMIT ConnectEvent(); });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        if (!closing_) Q_EMIT CloseEvent();
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, &WinsockControl::onError);
}

WinsockControl::~WinsockControl() {
    Close();
}

void WinsockControl::Connect() {
    // Aborting an earlier connection here would otherwise raise Close for it just before the new
    // attempt starts.
    closing_ = true;
    socket_.abort();
    closing_ = false;
    // The quint16 cast would wrap a port outside 1..65535 (65536 would become 0), so such a port
    // is rejected before any connect.
    if (RemotePort < 1 || RemotePort > 65535) {
        raiseError(WSAEADDRNOTAVAIL, QStringLiteral("Address not available"));
        return;
    }
    socket_.connectToHost(RemoteHost, static_cast<quint16>(RemotePort));
}

void WinsockControl::Close() {
    // A close of our own raises no Close event.
    closing_ = true;
    socket_.abort();
    closing_ = false;
}

void WinsockControl::SendData(const QByteArray& data) {
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        raiseError(WSAENOTCONN, QStringLiteral("Socket is not connected"));
        return;
    }
    socket_.write(data);
}

int32_t WinsockControl::BytesReceived() const {
    return static_cast<int32_t>(socket_.bytesAvailable());
}

QByteArray WinsockControl::GetData() {
    return socket_.readAll();
}

void WinsockControl::onError(QAbstractSocket::SocketError error) {
    switch (error) {
        case QAbstractSocket::RemoteHostClosedError:
            return;  // the disconnected signal raises Close
        case QAbstractSocket::ConnectionRefusedError:
            Q_EMIT ErrorEvent(WSAECONNREFUSED, socket_.errorString());
            return;
        case QAbstractSocket::HostNotFoundError:
            Q_EMIT ErrorEvent(WSAHOST_NOT_FOUND, socket_.errorString());
            return;
        case QAbstractSocket::SocketTimeoutError:
            Q_EMIT ErrorEvent(WSAETIMEDOUT, socket_.errorString());
            return;
        case QAbstractSocket::NetworkError:
            Q_EMIT ErrorEvent(WSAENETUNREACH, socket_.errorString());
            return;
        // Every other socket error is reported as a connection reset.
        default:
            Q_EMIT ErrorEvent(WSAECONNRESET, socket_.errorString());
            return;
    }
}

// Reported from the event loop, as the socket's own errors are.
void WinsockControl::raiseError(int32_t number, const QString& description) {
    // Queued, so an error from Connect or SendData reaches the handler only after the call has
    // returned, never inside it.
    QMetaObject::invokeMethod(
        this, [this, number, description] { Q_EMIT ErrorEvent(number, description); },
        Qt::QueuedConnection);
}
