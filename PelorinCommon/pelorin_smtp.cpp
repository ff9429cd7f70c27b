#include "PelorinCommon/pelorin_smtp.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include "platform/core/codepage.h"
#include "platform/gui/message_box_service.h"
#include "platform/vb/vb.h"

namespace {

QByteArray toSystem(const QString& text) {
    return QByteArray::fromStdString(platform::codepage::utf8ToCp949(text.toStdString()));
}

QString fromSystem(const QByteArray& bytes) {
    return QString::fromStdString(platform::codepage::cp949ToUtf8(bytes.toStdString()));
}

qint64 nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// One round of pending events, then a short yield instead of spinning.
void pumpOnce() {
    gui::DoEvents();
    QThread::usleep(500);
}

// The mail as it goes out between Data and the final dot: every line end (CR
// LF, a bare CR or a bare LF) becomes CR LF, and a line that starts with "."
// gets one more. So no server, however it splits lines, ends the mail early
// or reads the lines after a lone "." as commands; the server takes the extra
// dot off again.
QString DotStuffed(const QString& content) {
    QString stuffed;
    stuffed.reserve(content.size() + 16);
    bool lineStart = true;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < content.size() && content[i + 1] == u'\n') ++i;
            stuffed += vb::vbCrLf;
            lineStart = true;
            continue;
        }
        if (lineStart && c == u'.') stuffed += u'.';
        stuffed += c;
        lineStart = false;
    }
    return stuffed;
}

// A CR or LF in a text that goes into a command line would end the command
// there and send the rest as a command of its own; NUL has no place in SMTP.
bool UnsafeInCommand(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

}  // namespace

PelorinSmtp::PelorinSmtp() : m_Socket(std::make_unique<WinsockControl>()) {
    QObject::connect(m_Socket.get(), &WinsockControl::ConnectEvent, [this] { m_Socket_Connect(); });
    QObject::connect(m_Socket.get(), &WinsockControl::CloseEvent, [this] { m_Socket_Close(); });
    QObject::connect(m_Socket.get(), &WinsockControl::ErrorEvent,
                     [this](int32_t n, const QString& d) { m_Socket_Error(n, d); });
}

PelorinSmtp::~PelorinSmtp() = default;

void PelorinSmtp::m_Socket_Close() {
    connected_ = false;
}

void PelorinSmtp::m_Socket_Connect() {
    connected_ = true;
}

void PelorinSmtp::m_Socket_Error(int32_t, const QString&) {
    error_ = true;
}

bool PelorinSmtp::TimedOut(qint64 startedMs) const {
    return Timeout > 0 && nowMs() - startedMs >= static_cast<qint64>(Timeout) * 1000;
}

// Waits until the connection opens or fails; a time-out counts as a failure.
void PelorinSmtp::WaitForConnection() {
    const qint64 started = nowMs();
    while (!connected_ && !error_) {
        if (TimedOut(started)) {
            error_ = true;
            break;
        }
        pumpOnce();
    }
}

int16_t PelorinSmtp::CheckSmtpServer(const QString& Smtp, int16_t pORT) {
    // Flags left by an earlier use would decide the result before the
    // connection does.
    error_ = false;
    connected_ = false;
    int16_t result = vb::False;
    try {
        m_Socket->RemoteHost = Smtp;
        m_Socket->RemotePort = static_cast<uint16_t>(pORT);
        m_Socket->Connect();
        WaitForConnection();
        result = vb::fromBool(!error_);
    } catch (const std::exception& e) {
        vb::recordError(e);
        result = vb::False;
    }
    m_Socket->Close();
    connected_ = false;
    return result;
}

int16_t PelorinSmtp::SendSmtpMail(const QString& Smtp, int16_t pORT, const QString& from,
                                  const QString& toEmail, const QString& Content) {
    if (Smtp.isEmpty() || from.isEmpty() || toEmail.isEmpty()) return 2;
    if (UnsafeInCommand(from) || UnsafeInCommand(toEmail) || Content.contains(QChar(0))) return 2;
    error_ = false;
    connected_ = false;
    m_Socket->RemoteHost = Smtp;
    m_Socket->RemotePort = static_cast<uint16_t>(pORT);
    m_Socket->Connect();
    WaitForConnection();
    if (!connected_ || error_) {
        m_Socket->Close();
        return 0;
    }

    const bool sent =
        ReadSmtpReply().left(3) == QLatin1String("220") &&
        SendSmtpCommand(QStringLiteral("HELO localhost"), QStringLiteral("250")) &&
        SendSmtpCommand(QStringLiteral("MAIL FROM:") + from, QStringLiteral("250")) &&
        SendSmtpCommand(QStringLiteral("RCPT TO:") + toEmail, QStringLiteral("250")) &&
        SendSmtpCommand(QStringLiteral("Data"), QStringLiteral("354")) &&
        SendSmtpCommand(DotStuffed(Content) + QStringLiteral("\r\n."), QStringLiteral("250"));
    m_Socket->Close();
    connected_ = false;
    return sent ? 1 : 2;
}

bool PelorinSmtp::SendSmtpCommand(const QString& command, const QString& expected) {
    m_Socket->SendData(toSystem(command + vb::vbCrLf));
    return ReadSmtpReply().left(3) == expected;
}

// Whatever has arrived when the first bytes are there; "" when the socket
// closed or failed first, or the server stayed silent past the time-out.
QString PelorinSmtp::ReadSmtpReply() {
    const qint64 started = nowMs();
    while (connected_ && !error_) {
        if (m_Socket->BytesReceived() >= 1) return fromSystem(m_Socket->GetData());
        if (TimedOut(started)) {
            error_ = true;
            break;
        }
        pumpOnce();
    }
    return QString();
}
