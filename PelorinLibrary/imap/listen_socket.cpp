#include "PelorinLibrary/imap/listen_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelorin {

ListenSocket::~ListenSocket() {
    CloseHandle();
}

int ListenSocket::Open(const std::string& host, int port) {
    CloseHandle();
    host_ = host;
    port_ = port;
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return -10;
    // A restart on the same port must not wait for the last connections'
    // TIME_WAIT to pass; a port with a live listener still refuses the bind.
    const int reuse = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        CloseHandle();
        return -30;
    }
    if (::listen(socket_, 5) != 0) {
        CloseHandle();
        return -40;
    }
    listening_ = true;
    return 1;
}

void ListenSocket::Shutdown() {
    listening_ = false;
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

void ListenSocket::CloseHandle() {
    listening_ = false;
    if (socket_ < 0) return;
    ::shutdown(socket_, SHUT_RDWR);
    ::close(socket_);
    socket_ = -1;
}

}  // namespace pelorin
