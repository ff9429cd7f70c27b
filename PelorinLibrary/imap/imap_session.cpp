#include "PelorinLibrary/imap/imap_session.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/imap/basic_commands.h"
#include "PelorinLibrary/imap/command_tokenizer.h"
#include "PelorinLibrary/imap/imap_settings.h"
#include "PelorinLibrary/imap/mailbox_commands.h"
#include "PelorinLibrary/imap/message_commands.h"
#include "PelorinLibrary/imap/session_pause.h"
#include "platform/core/codepage.h"

namespace pelorin {
namespace {

constexpr int kConnectionCapacity = 5000;
constexpr std::size_t kResponseLineLimit = 651;
constexpr std::size_t kSendBatch = 65536;
// Fixed argument fields: a longer token is cut to its field.
constexpr std::size_t kArgumentField = 299;
constexpr std::size_t kShortField = 99;

std::string Field(const std::vector<std::string>& tokens, std::size_t index, std::size_t limit) {
    if (index >= tokens.size()) return {};
    return tokens[index].substr(0, limit);
}

bool Is(const std::string& word, const char* name) {
    return EqualsIgnoreCase(word, name);
}

}  // namespace

const std::string& ImapSession::NotImplementedText() {
    // The wire carries the system code page, as every text of the library.
    static const std::string text =
        platform::codepage::utf8ToCp949("아직 구현하지 않은 명령어입니다.");
    return text;
}

const std::string& ImapSession::MissingMailboxText() {
    static const std::string text = platform::codepage::utf8ToCp949("메일함이 없습니다.");
    return text;
}

const std::string& ImapSession::UnusableMailboxNameText() {
    static const std::string text =
        "[CANNOT] " + platform::codepage::utf8ToCp949("메일함 이름에 쓸 수 없는 문자가 있습니다.");
    return text;
}

ImapSession::ImapSession(int slot, ImapServer* server, std::unique_ptr<TcpConnection> connection,
                         int socket)
    : connection_(std::move(connection)),
      socket_(socket),
      reader_(socket),
      server_(server),
      slot_(slot) {
    anyState_ = std::make_unique<AnyStateCommands>(*this);
    login_ = std::make_unique<LoginCommand>(*this);
    mailbox_ = std::make_unique<MailboxCommands>(*this, MailboxRoot());
    messages_ = std::make_unique<MessageCommands>(*this, state_);
}

std::shared_ptr<ImapSession> ImapSession::Create(int slot, ImapServer* server,
                                                 std::unique_ptr<TcpConnection> connection,
                                                 int socket) {
    std::shared_ptr<ImapSession> session(
        new ImapSession(slot, server, std::move(connection), socket));
    try {
        session->thread_ = std::thread([self = session] { self->Run(); });
    } catch (...) {
        session->running_ = false;
        session->CloseConnection();
        session->finished_ = true;
    }
    return session;
}

ImapSession::~ImapSession() {
    if (thread_.joinable()) thread_.detach();
    if (connection_) connection_->Close();
}

void ImapSession::CloseConnection() {
    std::lock_guard<std::mutex> hold(socketLock_);
    if (!socketOpen_) return;
    connection_->Close();
    socketOpen_ = false;
}

void ImapSession::Stop() {
    {
        std::lock_guard<std::mutex> hold(socketLock_);
        if (socketOpen_) ::shutdown(socket_, SHUT_RDWR);
    }
    running_ = false;
    bool ended;
    {
        std::unique_lock<std::mutex> hold(endLock_);
        ended =
            ended_.wait_for(hold, std::chrono::milliseconds(1000), [this] { return finished_; });
    }
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

// Responses are gathered and written in few large pieces: lines and raw
// bytes are queued and written once a batch is full, and whatever is queued
// goes out when the command is done or before the session reads from the
// client again, so a STORE or FETCH over a folder costs a few writes rather
// than one per message.
void ImapSession::SendTextLine(const std::string& text) {
    if (!running_ || text.empty()) return;
    const std::size_t length = std::min(text.size(), kResponseLineLimit);
    // Up to the first NUL, as the line's C string would end there.
    pending_.append(text.data(), std::min(length, std::strlen(text.c_str())));
    pending_ += "\r\n";
    if (pending_.size() >= kSendBatch) Flush();
}

void ImapSession::Flush() {
    // An answer that could not be sent whole (a client that stopped reading
    // for the stall time, a broken connection) ends the session: going on
    // would leave the client reading the rest out of step, waiting for what
    // was lost.
    if (running_ && !pending_.empty() &&
        connection_->SendRaw(pending_.data(), static_cast<int>(pending_.size())) < 0)
        running_ = false;
    pending_.clear();
}

void ImapSession::SendTaggedOk(const std::string& tag, const std::string& text) {
    SendTextLine(tag + " OK " + text + " completed.");
}

void ImapSession::SendTaggedNo(const std::string& tag, const std::string& text) {
    SendTextLine(tag + " NO " + text);
}

void ImapSession::SendTaggedBad(const std::string& tag, const std::string& text) {
    SendTextLine(tag + " BAD " + text);
}

void ImapSession::SendBytes(const char* bytes, std::size_t length) {
    if (!running_ || length == 0) return;
    pending_.append(bytes, length);
    if (pending_.size() >= kSendBatch) Flush();
}

void ImapSession::SendFileBytes(int fd, std::size_t size) {
    std::size_t done = 0;
    while (running_ && done < size) {
        const std::size_t want = std::min(size - done, kSendBatch);
        const std::size_t before = pending_.size();
        pending_.resize(before + want);
        ssize_t got;
        do {
            got = ::pread(fd, pending_.data() + before, want, static_cast<off_t>(done));
        } while (got < 0 && errno == EINTR);
        if (got > 0) {
            pending_.resize(before + static_cast<std::size_t>(got));
        } else {
            // The file shrank under us.
            std::fill(pending_.begin() + static_cast<long>(before), pending_.end(), ' ');
            got = static_cast<ssize_t>(want);
        }
        done += static_cast<std::size_t>(got);
        if (pending_.size() >= kSendBatch) Flush();
    }
}

void ImapSession::RefuseLongLine(const std::string& start) {
    const std::size_t space = start.find(' ');
    const bool tagged = space != std::string::npos && space > 0 && space <= kArgumentField;
    SendTextLine((tagged ? start.substr(0, space) : std::string("*")) +
                 " BAD Command line too long");
}

void ImapSession::Run() {
    PreparePauseTimer();
    SendTextLine("* OK localhost IMAP4rev1 v1.0 server ready");
    // Responses wait at most the stall time for a client that does not read.
    const long long stall = ImapStallTimeout().count();
    if (stall > 0) {
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(stall / 1000);
        tv.tv_usec = static_cast<suseconds_t>((stall % 1000) * 1000);
        ::setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    std::string line;
    while (running_) {
        Flush();
        const SessionReader::Status status = reader_.ReadLine(&line, kTokenizableLineLimit);
        if (status == SessionReader::Status::kTimedOut || status == SessionReader::Status::kClosed)
            break;
        // The line end after an APPEND's literal belongs to that command:
        // no pause for it, unlike a line of its own.
        if (status == SessionReader::Status::kLine && line.empty() &&
            reader_.LineFinishedALiteral())
            continue;
        // The line is split before the pause: that touches nothing but the
        // line, and costs less while what it was read into is still fresh in
        // the processor's caches than after 10 ms of sleep.
        const bool tooLong = status == SessionReader::Status::kTooLong;
        const std::vector<std::string> tokens =
            tooLong ? std::vector<std::string>() : TokenizeCommandLine(line);
        PauseAfterCommandLine();
        if (tooLong) {
            // Nothing of it runs, also not a command hidden in its tail.
            RefuseLongLine(line);
            continue;
        }
        if (tokens.size() < 2) continue;
        const bool goOn = Dispatch(tokens);
        Flush();
        if (!goOn || reader_.TimedOut()) break;
    }
    // An idle session, or a line or literal stalled half-way, is told why.
    if (reader_.TimedOut()) SendTextLine("* BYE Autologout; idle for too long");
    Flush();
    // Running is cleared before the client sees the connection close, so a
    // client that saw the close finds its slot free for reaping.
    running_ = false;
    CloseConnection();
    std::lock_guard<std::mutex> hold(endLock_);
    finished_ = true;
    ended_.notify_all();
}

bool ImapSession::Dispatch(const std::vector<std::string>& tokens) {
    const std::string tag = Field(tokens, 0, kArgumentField);
    const std::string command = Field(tokens, 1, kArgumentField);
    auto argument = [&](std::size_t index) { return Field(tokens, index, kArgumentField); };

    if (Is(command, "CAPABILITY")) {
        anyState_->Capability(tag);
        return true;
    }
    if (Is(command, "NOOP")) {
        anyState_->Noop(tag);
        return true;
    }
    if (Is(command, "LOGOUT")) {
        anyState_->Logout(tag);
        return false;
    }
    if (state_.stage == kNotAuthenticated) {
        if (Is(command, "LOGIN")) {
            login_->Login(tag, Field(tokens, 2, kShortField), Field(tokens, 3, kShortField));
            state_.stage = kAuthenticated;
            return true;
        }
    } else {
        if (Is(command, "SELECT")) {
            if (mailbox_->Select(tag, argument(2)) != -1) state_.stage = kSelected;
            return true;
        }
        if (Is(command, "EXAMINE")) {
            if (mailbox_->Examine(tag, argument(2)) != -1) state_.stage = kSelected;
            return true;
        }
        if (Is(command, "STATUS")) return mailbox_->Status(tag, argument(2), argument(3)), true;
        if (Is(command, "LIST")) return mailbox_->List(tag, argument(2), argument(3)), true;
        if (Is(command, "LSUB")) return mailbox_->Lsub(tag, argument(2), argument(3)), true;
        if (Is(command, "SUBSCRIBE")) return mailbox_->Subscribe(tag, argument(2)), true;
        if (Is(command, "UNSUBSCRIBE")) return mailbox_->Unsubscribe(tag, argument(2)), true;
        if (Is(command, "CREATE")) return mailbox_->Create(tag, argument(2)), true;
        if (Is(command, "DELETE")) return mailbox_->Delete(tag, argument(2)), true;
        if (Is(command, "RENAME")) return mailbox_->Rename(tag, argument(2), argument(3)), true;
        if (Is(command, "APPEND")) {
            mailbox_->Append(tag, argument(2), Field(tokens, 3, kShortField),
                             Field(tokens, 4, kShortField), Field(tokens, 5, kShortField));
            return true;
        }
    }
    if (state_.stage == kSelected) {
        bool byUid = false;
        std::string word = command;
        std::size_t first = 2;
        if (Is(command, "UID")) {
            byUid = true;
            word = argument(2);
            first = 3;
        }
        if (Is(word, "FETCH"))
            return messages_->Fetch(tag, byUid, argument(first), argument(first + 1)), true;
        if (Is(word, "STORE"))
            return messages_->Store(tag, byUid, argument(first), argument(first + 1),
                                    argument(first + 2)),
                   true;
        if (Is(word, "COPY"))
            return messages_->Copy(tag, byUid, argument(first), argument(first + 1)), true;
        if (Is(word, "EXPUNGE")) return messages_->Expunge(tag), true;
    }
    SendTaggedBad(tag, NotImplementedText());
    return true;
}

}  // namespace pelorin
