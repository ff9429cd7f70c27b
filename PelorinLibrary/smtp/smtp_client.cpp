#include "PelorinLibrary/smtp/smtp_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "PelorinLibrary/smtp/mail_headers.h"

namespace pelorin {

namespace {

// Each command and header line is built in an area of this size.
constexpr int kLineArea = 1024;
constexpr int kReplyArea = 1000;

// Formats one line into a kLineArea area; false when it would not fit.
bool formatLine(std::string* out, const char* format, const char* value) {
    char area[kLineArea];
    const int length = std::snprintf(area, sizeof area, format, value);
    if (length < 0 || length >= kLineArea) return false;
    out->assign(area, static_cast<size_t>(length));
    return true;
}

bool hasLineBreak(const char* text) {
    return std::strpbrk(text, "\r\n") != nullptr;
}

}  // namespace

std::string DotStuffed(const char* body) {
    std::string out;
    const size_t length = std::strlen(body);
    out.reserve(length + 16);
    bool lineStart = true;
    for (size_t i = 0; i < length; ++i) {
        const char c = body[i];
        if (c == '\r' || c == '\n') {
            // CR LF, a bare CR and a bare LF each end one line.
            if (c == '\r' && i + 1 < length && body[i + 1] == '\n') ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') out.push_back('.');
        out.push_back(c);
        lineStart = false;
    }
    return out;
}

SmtpClient::SmtpClient() : connection_(std::make_unique<TcpConnection>(kReceiveCapacity)) {}

int SmtpClient::Connect(const char* server, int port) {
    return connection_->Connect(server, port);
}

void SmtpClient::Close() {
    connection_->Close();
}

int SmtpClient::SendCommand(const char* text) {
    return connection_->SendLine(text);
}

int SmtpClient::CheckReply() {
    char line[kReplyArea];
    for (int lines = 0; lines < kMaxReplyLines; ++lines) {
        const int length = connection_->ReceiveLine(line, sizeof line);
        // Closed, failed, past the deadline, or longer than a reply line is.
        if (length <= 0 || length >= kReplyArea - 1) return 0;
        // "250-..." continues the reply; its last line has no hyphen there.
        if (length >= 4 && line[3] == '-') continue;
        return line[0] == '2' || line[0] == '3' ? 1 : 0;
    }
    return 0;
}

void SmtpClient::BeginStep(std::chrono::steady_clock::time_point dialogueEnd) {
    const auto timeout = TcpConnection::Timeout();
    if (timeout.count() <= 0) return connection_->ClearDeadline();
    connection_->SetDeadline(std::min(std::chrono::steady_clock::now() + timeout, dialogueEnd));
}

int SmtpClient::SendPlain(const char* from, const char* to, const char* subject, const char* body) {
    return Send(from, to, subject, body, false);
}

int SmtpClient::SendHtml(const char* from, const char* to, const char* subject, const char* body) {
    return Send(from, to, subject, body, true);
}

int SmtpClient::Send(const char* from, const char* to, const char* subject, const char* body,
                     bool html) {
    if (!from || !to || !subject || !body) return 0;
    // A line break in these would end the command or header early and let
    // the rest be read as commands of its own.
    if (hasLineBreak(from) || hasLineBreak(to) || hasLineBreak(subject)) return 0;

    std::string helo = "HELO localhost", mailFrom, rcptTo, fromHeader, toHeader, subjectHeader;
    if (!formatLine(&mailFrom, "MAIL FROM: %s", from) || !formatLine(&rcptTo, "RCPT TO: %s", to) ||
        !formatLine(&fromHeader, "From: %s", from) || !formatLine(&toHeader, "To: %s", to) ||
        !formatLine(&subjectHeader, "Subject: %s", subject))
        return 0;
    // What a mail program needs to read the mail: the text, 8-bit, in a
    // charset every reader knows, and says which.
    const MailText text = ReadableText(subject, body);
    const std::string contentType = std::string("Content-Type: ") +
                                    (html ? "text/html" : "text/plain") +
                                    "; charset=" + text.charset;
    const std::vector<std::string> headers = [&] {
        std::vector<std::string> lines = {fromHeader, toHeader};
        if (html) lines.push_back(contentType);
        for (std::string& line : SubjectLines(text.subject, text.charset))
            lines.push_back(std::move(line));
        lines.push_back("Date: " + MailDate(std::time(nullptr)));
        lines.push_back("Message-ID: " + MessageId(from));
        lines.push_back("MIME-Version: 1.0");
        if (!html) lines.push_back(contentType);
        lines.push_back("Content-Transfer-Encoding: 8bit");
        return lines;
    }();

    const auto dialogueEnd =
        std::chrono::steady_clock::now() + kDialogueTimeouts * TcpConnection::Timeout();
    BeginStep(dialogueEnd);
    if (!CheckReply()) return 0;
    for (const char* command : {helo.c_str(), mailFrom.c_str(), rcptTo.c_str(), "DATA"}) {
        BeginStep(dialogueEnd);
        SendCommand(command);
        if (!CheckReply()) return 0;
    }

    BeginStep(dialogueEnd);
    for (const std::string& line : headers) SendCommand(line.c_str());
    SendCommand("");
    SendCommand(DotStuffed(text.body.c_str()).c_str());
    SendCommand(".");
    if (!CheckReply()) return 0;
    // The server has taken the mail: a refused or unanswered QUIT, or a
    // server that simply hangs up, does not make it unsent.
    BeginStep(dialogueEnd);
    SendCommand("QUIT");
    CheckReply();
    return 1;
}

}  // namespace pelorin
