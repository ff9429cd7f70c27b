// The server's listening socket, bound to the loopback address: the server
// takes no password, so it must not be reachable from the network.
#pragma once

#include <string>

namespace pelorin {

class ListenSocket {
public:
    // Receive capacity handed to every accepted connection.
    static constexpr int kConnectionCapacity = 5000;

    ListenSocket() = default;
    ~ListenSocket();
    ListenSocket(const ListenSocket&) = delete;
    ListenSocket& operator=(const ListenSocket&) = delete;

    // 1 listening; -10 no socket, -30 bind failed, -40 listen failed.
    int Open(const std::string& host, int port);
    // Clears the listening flag and shuts the socket down, which makes a
    // pending accept fail. The handle stays open until CloseHandle.
    void Shutdown();
    void CloseHandle();

    int Handle() const { return socket_; }
    bool IsListening() const { return listening_; }

private:
    int socket_ = -1;
    std::string host_;
    int port_ = 0;
    bool listening_ = false;
};

}  // namespace pelorin
