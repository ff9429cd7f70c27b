// Sends one mail through an SMTP server in the plainest dialogue: HELO, MAIL,
// RCPT, DATA with a few header lines, QUIT.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "PelorinLibrary/smtp/tcp_connection.h"

namespace pelorin {

class SmtpClient {
public:
    static constexpr int kReceiveCapacity = 1000;
    // A reply is refused when it has more lines than this, or a line that
    // fills the 1000-byte reply area (a reply line has at most 512 bytes).
    static constexpr int kMaxReplyLines = 100;
    // Each reply must be complete within the connection's time-out from when
    // its command went out, and the whole dialogue within this many
    // time-outs, however slowly the server spreads its bytes.
    static constexpr int kDialogueTimeouts = 2;

    SmtpClient();

    // The connection's Connect result (1 connected, -10, -20).
    int Connect(const char* server, int port);
    // Both run the whole dialogue on the open connection: 1 once the server
    // accepted the mail (whatever it answers to QUIT), 0 at the first earlier
    // reply that did not pass (or when an argument cannot be
    // sent safely: a line break in an address or the subject, or a command
    // or header line longer than 1023 bytes).
    int SendPlain(const char* from, const char* to, const char* subject, const char* body);
    int SendHtml(const char* from, const char* to, const char* subject, const char* body);
    // Reads one reply (all its lines): 1 when it is a 2xx or 3xx reply; 0
    // for any other, and for one that is too long or not complete in time.
    int CheckReply();
    int SendCommand(const char* text);
    void Close();

private:
    // Starts one step of the dialogue (a command and its reply): its deadline
    // is a time-out from now, but never after the dialogue's own.
    void BeginStep(std::chrono::steady_clock::time_point dialogueEnd);
    int Send(const char* from, const char* to, const char* subject, const char* body, bool html);

    std::unique_ptr<TcpConnection> connection_;
};

// The body as it must go out between DATA and the final dot: every line end
// (CR LF, a bare CR or a bare LF) becomes CR LF, and a dot is added before
// every line that begins with one, so no server, however it splits lines,
// ends the message early, reads the rest as commands or drops the dot.
std::string DotStuffed(const char* body);

}  // namespace pelorin
