// A blocking IPv4 TCP connection with a line-oriented receive buffer, shared
// by the SMTP sender and the IMAP sessions.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <memory>
#include <string>

namespace pelorin {

class TcpConnection {
public:
    // Outgoing connection: empty buffer, not connected.
    explicit TcpConnection(int capacity);
    // A socket handed over by a listener: marked connected. Accepted sockets
    // get no time-out, so an idle client session is not cut off.
    TcpConnection(int acceptedSocket, const sockaddr_in& peer, int capacity);
    // Frees the buffer only; the socket must have been closed with Close.
    ~TcpConnection();

    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // 1 connected; -10 no socket; -20 the host could not be resolved, the
    // connection was refused or it did not complete within the time-out.
    int Connect(const char* host, int port);

    // Copies the next line (line end and the CRs before it left out) into
    // destination, at most size - 1 bytes, and terminates it. A longer line
    // is delivered over several calls. Returns the count copied, or -1 when
    // the peer closed the connection, the receive failed or timed out.
    int ReceiveLine(char* destination, int size);

    // One receive straight into the caller's buffer, bypassing the line
    // buffer: the byte count, 0 when the peer closed, -1 on failure.
    int ReceiveRaw(char* buffer, int length);

    // Sends the text (when not empty), then CR LF. Partial sends are
    // completed. Returns 1 when everything went out, 0 otherwise.
    int SendLine(const char* text);

    // Sends all length bytes when length is at least 1: returns length, or -1
    // when the send failed. A length below 1 is returned as it is.
    int SendRaw(const char* buffer, int length);

    // When connected: shuts the socket down both ways, closes it and clears
    // the connected flag. Otherwise does nothing.
    void Close();

    bool IsConnected() const { return connected_; }
    int Capacity() const { return capacity_; }
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    const sockaddr_in& PeerAddress() const { return peer_; }

    // Time-out for connecting, sending and receiving on connections made with
    // Connect (60 seconds unless changed; tests shorten it). Zero or less
    // means no time-out.
    static void SetTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds Timeout();

    // A moment after which every send and receive fails at once, however
    // the peer spreads its bytes: the time-out above only bounds each single
    // wait, so a peer that sends one byte at a time could hold a reader for
    // ever. Until set, and after ClearDeadline, there is none.
    void SetDeadline(std::chrono::steady_clock::time_point deadline);
    void ClearDeadline();

private:
    // Waits until the socket is ready for `events` or the deadline passes:
    // false at the deadline (or a failed wait). True at once without one.
    bool WaitBeforeDeadline(short events);
    int ReceiveMore();
    bool SendAll(const char* data, size_t length);
    void ResetBuffer();

    int capacity_;
    std::unique_ptr<char[]> buffer_;  // capacity + 100 bytes, terminated at fill_
    int readPos_ = 0;
    int fill_ = 0;
    int socket_ = -1;
    sockaddr_in peer_{};
    std::string host_;
    int port_ = 0;
    bool connected_ = false;
    bool hasDeadline_ = false;
    std::chrono::steady_clock::time_point deadline_{};
};

}  // namespace pelorin
