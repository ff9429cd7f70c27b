// The mail-sending exports, each call over an SMTP client of its own.
#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/guard.h"
#include "PelorinLibrary/smtp/smtp_client.h"

namespace {

bool missingOrEmpty(const char* text) {
    return !text || !*text;
}

int32_t sendMail(const char* server, int32_t port, const char* from, const char* to,
                 const char* subject, const char* body, bool html) {
    return pelorin::guarded([&]() -> int32_t {
        for (const char* text : {server, from, to, subject, body})
            if (missingOrEmpty(text)) return 0;
        // A client of its own per call: callers send from worker threads, and
        // two windows may send at once.
        pelorin::SmtpClient smtp;
        if (smtp.Connect(server, port) != 1) return 0;
        // Closed on every way out, an exception included.
        struct CloseOnExit {
            pelorin::SmtpClient& smtp;
            ~CloseOnExit() { smtp.Close(); }
        } closeOnExit{smtp};
        return html ? smtp.SendHtml(from, to, subject, body)
                    : smtp.SendPlain(from, to, subject, body);
    });
}

}  // namespace

int32_t SendWarnMail(const char* server, int32_t port, const char* from, const char* to,
                     const char* subject, const char* body) {
    return sendMail(server, port, from, to, subject, body, false);
}

int32_t SendHtmlMail(const char* server, int32_t port, const char* from, const char* to,
                     const char* subject, const char* body) {
    return sendMail(server, port, from, to, subject, body, true);
}

int32_t MailServerTest(const char* server, int32_t port) {
    return pelorin::guarded([&]() -> int32_t {
        if (missingOrEmpty(server)) return 0;
        pelorin::SmtpClient smtp;
        if (smtp.Connect(server, port) != 1) return 0;
        smtp.Close();
        return 1;
    });
}
