// Sends one mail through an SMTP server in the plainest dialogue: HELO, MAIL,
// RCPT, DATA with a few header lines, QUIT.
#pragma once

#include <memory>
#include <string>

#include "PelorinLibrary/smtp/tcp_connection.h"

namespace pelorin {

class SmtpClient {
public:
    static constexpr int kReceiveCapacity = 1000;

    SmtpClient();

    // The connection's Connect result (1 connected, -10, -20).
    int Connect(const char* server, int port);
    // Both run the whole dialogue on the open connection: 1 when every reply
    // passed, 0 at the first one that did not (or when an argument cannot be
    // sent safely: a line break in an address or the subject, or a command
    // or header line longer than 1023 bytes).
    int SendPlain(const char* from, const char* to, const char* subject, const char* body);
    int SendHtml(const char* from, const char* to, const char* subject, const char* body);
    // Reads one reply (all its lines): 1 when it is a 2xx or 3xx reply.
    int CheckReply();
    int SendCommand(const char* text);
    void Close();

private:
    int Send(const char* from, const char* to, const char* subject, const char* body, bool html);

    std::unique_ptr<TcpConnection> connection_;
};

// The body as it must go out between DATA and the final dot: a dot is added
// before every line (start of the body or after CR LF) that begins with one,
// so the server neither ends the message early nor drops the dot. Line
// breaks are left as they are.
std::string DotStuffed(const char* body);

}  // namespace pelorin
