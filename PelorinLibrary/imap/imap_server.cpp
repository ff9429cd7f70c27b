#include "PelorinLibrary/imap/imap_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "PelorinLibrary/imap/imap_session.h"
#include "PelorinLibrary/imap/peer_owner.h"
#include "PelorinLibrary/smtp/tcp_connection.h"
#include "platform/core/codepage.h"

namespace pelorin {
namespace {

constexpr std::size_t kHostLimit = 99;

// The server takes any user name and password from its owner's programs;
// a process of another user on this machine (or one whose owner cannot be
// found) is told so and closed before the greeting, holding no slot.
void RefuseOtherUser(int client) {
    static const std::string line =
        "* BYE " + platform::codepage::utf8ToCp949("다른 사용자의 연결은 받지 않습니다.") + "\r\n";
    ::send(client, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(client, SHUT_WR);
    ::close(client);
}

}  // namespace

ImapServer& ImapServer::Instance() {
    static ImapServer server;
    return server;
}

ImapServer::~ImapServer() {
    Stop();
}

void ImapServer::Prepare() {
    Stop();
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& slot : slots_) slot.reset();
    running_ = false;
}

int ImapServer::Start(const std::string& host, int port) {
    std::lock_guard<std::mutex> control(controlLock_);
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (running_) return -100;
    }
    // An accept thread that ended on its own is waited for before a new one.
    JoinAcceptThread();
    std::lock_guard<std::mutex> hold(lock_);
    host_ = host.substr(0, kHostLimit);
    port_ = port;
    const int opened = listener_.Open(host_, port_);
    if (opened != 1) return opened;
    running_ = true;
    try {
        acceptThread_ = std::thread(&ImapServer::AcceptLoop, this, listener_.Handle());
    } catch (...) {
        running_ = false;
        listener_.CloseHandle();
        return -200;
    }
    return 1;
}

int ImapServer::Stop() {
    std::lock_guard<std::mutex> control(controlLock_);
    StopStep();
    JoinAcceptThread();
    return 1;
}

void ImapServer::JoinAcceptThread() {
    if (acceptThread_.joinable() && acceptThread_.get_id() != std::this_thread::get_id())
        acceptThread_.join();
}

int ImapServer::RunningSessions() {
    std::lock_guard<std::mutex> hold(lock_);
    int count = 0;
    for (const auto& slot : slots_) count += slot && slot->IsRunning();
    return count;
}

void ImapServer::AcceptLoop(int listener) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int client =
            ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
        }
        // An answer's last piece is usually smaller than a segment; without
        // this it would wait for the client's delayed acknowledgement of the
        // piece before it.
        const int noDelay = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        if (!PeerIsOwnUser(client)) {
            RefuseOtherUser(client);
            continue;
        }
        Register(std::make_unique<TcpConnection>(client, peer, ListenSocket::kConnectionCapacity),
                 client);
    }
    StopStep();
    // The handle is closed here, by the thread that used it, so no accept
    // can run on a number the system has handed out again.
    std::lock_guard<std::mutex> hold(lock_);
    listener_.CloseHandle();
}

void ImapServer::Register(std::unique_ptr<TcpConnection> connection, int socket) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!running_) {
        connection->Close();
        return;
    }
    for (auto& slot : slots_) {
        if (slot && !slot->IsRunning()) {
            slot->Stop();
            slot.reset();
        }
    }
    for (int index = 0; index < kSlotCount; ++index) {
        if (!slots_[index]) {
            slots_[index] = ImapSession::Create(index, this, std::move(connection), socket);
            return;
        }
    }
    connection->Close();
}

void ImapServer::StopStep() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!running_) return;
    for (auto& slot : slots_) {
        if (!slot) continue;
        slot->Stop();
        slot.reset();
    }
    running_ = false;
    listener_.Shutdown();
}

}  // namespace pelorin
