// Reads an IMAP client's command lines and literals straight from its socket,
// with receive time-outs: a session waiting for its next command ends after
// the idle time-out; a line or literal that stops arriving half-way ends it
// after the (short) stall time-out. Once the connection has ended or timed
// out, every later read fails at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace pelorin {

class SessionReader {
public:
    enum class Status { kLine, kTooLong, kClosed, kTimedOut };

    explicit SessionReader(int socket);

    // The next line without its LF and the CRs before it. A line of `limit`
    // characters or more is read up to its LF and discarded: kTooLong, with
    // `line` holding its first `limit` characters.
    Status ReadLine(std::string* line, std::size_t limit);

    // Hands the next `size` bytes to `sink` as they arrive; false when the
    // connection ended, stalled or the sink refused before all had come.
    bool ReadLiteral(long size, const std::function<bool(const char*, std::size_t)>& sink);

    // Whether the last failure was a time-out (rather than the peer closing).
    bool TimedOut() const { return timedOut_; }
    // Whether the line read last was the rest of a command line after its
    // literal (the CR LF that ends an APPEND), not a line of its own.
    bool LineFinishedALiteral() const { return lineFinishedLiteral_; }

private:
    // Receives more bytes into the buffer, waiting at most `wait`: the count,
    // or 0 when the connection ended or the wait ran out.
    std::size_t Fill(std::chrono::milliseconds wait);
    void SetReceiveTimeout(std::chrono::milliseconds wait);

    int socket_;
    std::chrono::milliseconds receiveTimeout_{0};  // 0: not set (none)
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // unread bytes are [begin_, end_)
    std::size_t end_ = 0;
    bool ended_ = false;
    bool timedOut_ = false;
    bool literalRead_ = false;  // a literal was read and no line since
    bool lineFinishedLiteral_ = false;
};

}  // namespace pelorin
