// A minimal SMTP client: a server check and the sending of one prepared mail
// (headers included) with its own short dialogue: HELO, MAIL FROM:, RCPT TO:
// and Data, without angle brackets or QUIT; the mail goes out with CR LF line
// ends and lines that start with a dot dot-stuffed. It waits by running
// pending events; a wait ends at the connection, the peer's close, a socket
// error or the time-out.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "PelorinCommon/winsock_control.h"

class PelorinSmtp {
public:
    PelorinSmtp();
    ~PelorinSmtp();
    PelorinSmtp(const PelorinSmtp&) = delete;
    PelorinSmtp& operator=(const PelorinSmtp&) = delete;

    // Seconds a connection or a reply may take before the wait gives up as
    // after a socket error (0: wait without end).
    int32_t Timeout = 60;

    // The port is the 16 bits of `pORT` read without sign, so ports above
    // 32767 arrive as negative Integers.

    // True when a connection to the server opens.
    int16_t CheckSmtpServer(const QString& Smtp, int16_t pORT);
    // 1 sent; 0 no connection; 2 a missing server, sender or recipient, a
    // sender or recipient holding CR, LF or NUL or a mail holding NUL (all
    // refused before connecting), a greeting other than 220, or a refused (or
    // unanswered) command.
    int16_t SendSmtpMail(const QString& Smtp, int16_t pORT, const QString& from,
                         const QString& toEmail, const QString& Content);

    void m_Socket_Close();
    void m_Socket_Connect();
    void m_Socket_Error(int32_t Number, const QString& Description);

private:
    bool SendSmtpCommand(const QString& command, const QString& expected);
    QString ReadSmtpReply();
    void WaitForConnection();
    bool TimedOut(qint64 startedMs) const;

    std::unique_ptr<WinsockControl> m_Socket;
    bool error_ = false;
    bool connected_ = false;
};
