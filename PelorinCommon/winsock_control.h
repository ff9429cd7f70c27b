// The TCP socket control that PelorinSmtp drives, over a QTcpSocket.
//
// Connect reports through the Connect event, or through Error with a WinSock
// error number; a close by the peer raises Close (not Error). Received bytes
// wait in the control until GetData takes them. Events are raised from the
// event loop, so the caller waits by running pending events.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <cstdint>

class WinsockControl : public QObject {
    Q_OBJECT
public:
    // WinSock error numbers the Error event carries.
    static constexpr int32_t WSAEADDRNOTAVAIL = 10049, WSAENETUNREACH = 10051,
                             WSAECONNRESET = 10054, WSAETIMEDOUT = 10060, WSAECONNREFUSED = 10061,
                             WSAEHOSTUNREACH = 10065, WSAHOST_NOT_FOUND = 11001,
                             WSAENOTCONN = 10057;

    explicit WinsockControl(QObject* parent = nullptr);
    // Closes without a Close event: the owner may be half destroyed already.
    ~WinsockControl() override;

    QString RemoteHost;
    int32_t RemotePort = 0;

    void Connect();
    void Close();
    // Sends the bytes; raises Error when the socket is not connected.
    void SendData(const QByteArray& data);
    int32_t BytesReceived() const;
    // Takes everything received so far.
    QByteArray GetData();

Q_SIGNALS:
    // Named after the control's events: Connect, Close, Error.
    void ConnectEvent();
    void CloseEvent();
    void ErrorEvent(int32_t Number, const QString& Description);

private:
    void onError(QAbstractSocket::SocketError error);
    void raiseError(int32_t number, const QString& description);

    QTcpSocket socket_;
    bool closing_ = false;
};
