/*
 * Wraps one IPv4 TCP socket for line-based protocols. Connect resolves the host and connects
 * within the process-wide time-out, then puts that time-out on sends and receives. ReceiveLine
 * serves lines out of a fixed-size window that ReceiveMore fills and compacts. The send paths push
 * data until all of it is out. An optional deadline, set by SetDeadline, bounds every wait:
 * WaitBeforeDeadline polls before each receive and send. Close releases the socket, and Connect
 * calls it first, so a connection object can be reconnected.
 */
#include "PelorinLibrary/smtp/tcp_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace pelorin {

namespace {

// fill_ never exceeds capacity_, so the terminator written at buffer_[fill_] always falls inside
// the allocation.
constexpr int kBufferSlack = 100;
constexpr size_t kMaxHostLength = 100;

// One value for the whole process, read on every Connect, so a change applies only to later
// connections.
std::atomic<long long> timeoutMs{60'000};

// Resolves a dotted IPv4 address or, failing that, a host name (first IPv4
// address of the result).
bool resolveIpv4(const std::string& host, in_addr* address) {
    // A dotted address is used as it is, with no name lookup.
    if (inet_aton(host.c_str(), address)) return true;
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // The hints ask for AF_INET only, so ai_addr holds a sockaddr_in, and only the first result is
    // taken.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
    *address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return true;
}

// Connects, giving up after the time-out (none when it is zero or less).
bool connectWithin(int socket, const sockaddr_in& address, long long timeout) {
    const int flags = fcntl(socket, F_GETFL, 0);
    // Non-blocking mode is set only when there is a time-out, so that connect returns at once and
    // poll can bound the wait.
    if (timeout > 0) fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (rc != 0 && (errno == EINPROGRESS || errno == EINTR)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        pollfd waiting{socket, POLLOUT, 0};
        for (;;) {
            int wait = -1;
            if (timeout > 0) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
            }
            int ready = poll(&waiting, 1, wait);
            if (ready < 0 && errno == EINTR) continue;
            // A poll result of 0 means the time-out ran out.
            if (ready <= 0) return false;
            break;
        }
        int error = 0;
        socklen_t length = sizeof error;
        // After the wait, SO_ERROR reports whether the pending connect failed.
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
        rc = 0;
    }
    if (rc != 0) return false;
    // Restores blocking mode, so later receives and sends wait up to the socket time-outs.
    fcntl(socket, F_SETFL, flags);
    return true;
}

// Splits the milliseconds into a timeval: for example, 1500 ms becomes 1 s and 500000 µs. Connect
// is the only caller, so an accepted socket keeps no time-out.
void setTransferTimeout(int socket, long long timeout) {
    if (timeout <= 0) return;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout % 1000) * 1000);
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

void TcpConnection::SetTimeout(std::chrono::milliseconds timeout) {
    timeoutMs.store(timeout.count());
}

std::chrono::milliseconds TcpConnection::Timeout() {
    return std::chrono::milliseconds(timeoutMs.load());
}

void TcpConnection::SetDeadline(std::chrono::steady_clock::time_point deadline) {
    deadline_ = deadline;
    hasDeadline_ = true;
}

void TcpConnection::ClearDeadline() {
    hasDeadline_ = false;
}

bool TcpConnection::WaitBeforeDeadline(short events) {
    if (!hasDeadline_) return true;
    pollfd waiting{socket_, events, 0};
    for (;;) {
        // Rounding up keeps the poll wait from becoming 0 while a fraction of a millisecond is
        // still left; for example, 0.4 ms becomes 1 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const int wait = left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
        const int ready = poll(&waiting, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        // Readable covers the peer's close and an error too: the receive or
        // send that follows reports them.
        return ready > 0;
    }
}

// A capacity below 1 becomes 1, so the window is never empty.
TcpConnection::TcpConnection(int capacity)
    : capacity_(capacity > 0 ? capacity : 1),
      buffer_(new char[static_cast<size_t>(capacity_) + kBufferSlack]) {
    ResetBuffer();
}

TcpConnection::TcpConnection(int acceptedSocket, const sockaddr_in& peer, int capacity)
    : TcpConnection(capacity) {
    socket_ = acceptedSocket;
    peer_ = peer;
    connected_ = true;
}

TcpConnection::~TcpConnection() = default;

void TcpConnection::ResetBuffer() {
    readPos_ = 0;
    fill_ = 0;
    buffer_[0] = '\0';
}

int TcpConnection::Connect(const char* host, int port) {
    Close();  // a socket still open from an earlier Connect is not leaked
    ResetBuffer();
    ClearDeadline();
    // A null host becomes empty, which fails to resolve, so Connect returns -20.
    const std::string given = host ? host : "";
    host_ = given.substr(0, kMaxHostLength);
    port_ = port;

    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -10;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const long long timeout = timeoutMs.load();
    if (!resolveIpv4(host_, &address.sin_addr) || !connectWithin(s, address, timeout)) {
        ::close(s);
        return -20;
    }
    setTransferTimeout(s, timeout);
    socket_ = s;
    peer_ = address;
    connected_ = true;
    return 1;
}

int TcpConnection::ReceiveMore() {
    // Moves the unread bytes to the front once the read position nears the end or the window is
    // full. For example, with capacity 1000, readPos_ 999 and fill_ 1000, one byte moves to index
    // 0.
    if (readPos_ >= capacity_ - 1 || fill_ >= capacity_) {
        const int unread = fill_ - readPos_;
        if (unread > 0) std::memmove(buffer_.get(), buffer_.get() + readPos_, unread);
        readPos_ = 0;
        fill_ = unread > 0 ? unread : 0;
        buffer_[fill_] = '\0';
    }
    const int room = capacity_ - fill_;
    // The window is full of unread data. ReceiveLine avoids this case by handing such a line out
    // first.
    if (room <= 0) return -1;
    if (!WaitBeforeDeadline(POLLIN)) return -1;
    ssize_t received;
    do {
        received = recv(socket_, buffer_.get() + fill_, static_cast<size_t>(room), 0);
    } while (received < 0 && errno == EINTR);
    if (received > 0) {
        fill_ += static_cast<int>(received);
        buffer_[fill_] = '\0';
    }
    // Returns 0 when the peer closed, and a negative value on a failure or an expired deadline.
    return static_cast<int>(received);
}

int TcpConnection::ReceiveLine(char* destination, int size) {
    if (!destination || size < 1) return 0;
    int lineLength = 0;
    int afterLine = 0;  // read position once the whole line is delivered
    for (;;) {
        const char* start = buffer_.get() + readPos_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', fill_ - readPos_));
        if (lf) {
            const char* end = lf;
            while (end > start && end[-1] == '\r') --end;
            lineLength = static_cast<int>(end - start);
            afterLine = static_cast<int>(lf - buffer_.get()) + 1;
            break;
        }
        if (readPos_ == 0 && fill_ >= capacity_) {
            // The window holds one unfinished line: hand it out as it is.
            lineLength = fill_;
            afterLine = fill_;
            break;
        }
        if (ReceiveMore() <= 0) {
            // A close, failure or expired deadline throws away whatever partial data is buffered.
            ResetBuffer();
            return -1;
        }
    }
    const int delivered = lineLength > size - 1 ? size - 1 : lineLength;
    std::memcpy(destination, buffer_.get() + readPos_, static_cast<size_t>(delivered));
    destination[delivered] = '\0';
    // A line longer than size - 1 is cut at that length and the rest stays unread for the next
    // call. For example, with size 10 a 25-byte line comes out as 9, 9 and 7 bytes.
    readPos_ = delivered == lineLength ? afterLine : readPos_ + delivered;
    return delivered;
}

int TcpConnection::ReceiveRaw(char* buffer, int length) {
    if (!buffer || length < 1) return 0;
    ssize_t received;
    do {
        // Reads from the socket only, so bytes already held in the line window are not returned,
        // and no deadline applies.
        received = recv(socket_, buffer, static_cast<size_t>(length), 0);
    } while (received < 0 && errno == EINTR);
    return static_cast<int>(received);
}

bool TcpConnection::SendAll(const char* data, size_t length) {
    // With a deadline each send takes only what fits now, so a peer that
    // reads slowly cannot hold one send past it.
    const int flags = MSG_NOSIGNAL | (hasDeadline_ ? MSG_DONTWAIT : 0);
    while (length > 0) {
        if (!WaitBeforeDeadline(POLLOUT)) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE signal.
        const ssize_t sent = send(socket_, data, length, flags);
        if (sent < 0) {
            if (errno == EINTR) continue;
            // Full for now: wait for room until the deadline. Without one,
            // EAGAIN is the socket's own time-out and ends the send.
            if (hasDeadline_ && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            return false;
        }
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

int TcpConnection::SendLine(const char* text) {
    bool ok = true;
    if (text && *text) ok = SendAll(text, std::strlen(text));
    // An empty or null text still sends CR LF, which gives a blank line.
    return ok && SendAll("\r\n", 2) ? 1 : 0;
}

int TcpConnection::SendRaw(const char* buffer, int length) {
    if (length < 1) return length;
    if (!buffer) return -1;
    return SendAll(buffer, static_cast<size_t>(length)) ? length : -1;
}

void TcpConnection::Close() {
    if (!connected_) return;
    // shutdown ends both directions before the descriptor is released.
    shutdown(socket_, SHUT_RDWR);
    ::close(socket_);
    socket_ = -1;
    connected_ = false;
}

}  // namespace pelorin
