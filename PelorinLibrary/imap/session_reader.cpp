#include "PelorinLibrary/imap/session_reader.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "PelorinLibrary/imap/imap_settings.h"

namespace pelorin {
namespace {

constexpr std::size_t kBufferSize = 65536;

}  // namespace

SessionReader::SessionReader(int socket) : socket_(socket), buffer_(kBufferSize) {}

// One blocking receive with the wait as the socket's receive time-out,
// rather than a poll and then a receive: a system call fewer for every
// command. The time-out is set again only when the wait differs from the
// one set before (the idle and the stall time-out take turns).
std::size_t SessionReader::Fill(std::chrono::milliseconds wait) {
    if (ended_) return 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + wait;
    auto left = wait;
    for (;;) {
        ssize_t got;
        if (left.count() <= 0) {
            // A zero receive time-out would mean none: only what is there.
            got = ::recv(socket_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        } else {
            SetReceiveTimeout(left);
            got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
        }
        if (got > 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
            return end_;
        }
        const int error = errno;
        if (got == 0 || (error != EINTR && error != EAGAIN && error != EWOULDBLOCK)) break;
        const auto now = Clock::now();
        if (now >= deadline) {
            timedOut_ = true;
            ended_ = true;
            return 0;
        }
        // Interrupted, or woken before the deadline: the rest of the wait,
        // rounded up so that it never ends early.
        left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    }
    ended_ = true;
    return 0;
}

void SessionReader::SetReceiveTimeout(std::chrono::milliseconds wait) {
    if (wait == receiveTimeout_) return;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(wait.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((wait.count() % 1000) * 1000);
    if (::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0) receiveTimeout_ = wait;
}

SessionReader::Status SessionReader::ReadLine(std::string* line, std::size_t limit) {
    lineFinishedLiteral_ = literalRead_;
    literalRead_ = false;
    line->clear();
    std::size_t length = 0;   // characters of the line so far
    std::size_t returns = 0;  // CRs at its end so far (not part of the line at LF)
    bool started = false;
    for (;;) {
        if (begin_ == end_) {
            const auto wait = started ? ImapStallTimeout() : ImapIdleTimeout();
            if (Fill(wait) == 0) return timedOut_ ? Status::kTimedOut : Status::kClosed;
        }
        started = true;
        const char* from = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const auto* lf = static_cast<const char*>(std::memchr(from, '\n', available));
        const std::size_t taken = lf ? static_cast<std::size_t>(lf - from) : available;
        if (line->size() < limit) line->append(from, std::min(taken, limit - line->size()));
        std::size_t run = 0;
        while (run < taken && from[taken - 1 - run] == '\r') ++run;
        returns = run == taken ? returns + run : run;
        length += taken;
        begin_ += lf ? taken + 1 : taken;
        if (!lf) continue;
        length -= returns;
        if (length >= limit) {
            line->resize(std::min(line->size(), limit));
            return Status::kTooLong;
        }
        line->resize(length);
        return Status::kLine;
    }
}

bool SessionReader::ReadLiteral(long size,
                                const std::function<bool(const char*, std::size_t)>& sink) {
    long left = size;
    while (left > 0) {
        if (begin_ == end_ && Fill(ImapStallTimeout()) == 0) return false;
        const std::size_t taken =
            std::min<std::size_t>(end_ - begin_, static_cast<std::size_t>(left));
        if (!sink(buffer_.data() + begin_, taken)) return false;
        begin_ += taken;
        left -= static_cast<long>(taken);
    }
    literalRead_ = true;
    return true;
}

}  // namespace pelorin
