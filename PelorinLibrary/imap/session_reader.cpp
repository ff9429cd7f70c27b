#include "PelorinLibrary/imap/session_reader.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "PelorinLibrary/imap/imap_settings.h"

namespace pelorin {
namespace {

constexpr std::size_t kBufferSize = 65536;

}  // namespace

SessionReader::SessionReader(int socket) : socket_(socket), buffer_(kBufferSize) {}

std::size_t SessionReader::Fill(std::chrono::milliseconds wait) {
    if (ended_) return 0;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{socket_, POLLIN, 0};
        const int ready =
            ::poll(&waiting, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            timedOut_ = true;
            ended_ = true;
            return 0;
        }
        if (ready < 0) break;
        ssize_t got;
        do {
            got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) break;
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        return end_;
    }
    ended_ = true;
    return 0;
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
