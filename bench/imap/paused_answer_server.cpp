/*
 * Runs a loopback listener on a kernel-chosen port and one thread that accepts one connection at a
 * time, greets it, and answers each newline-ended line with its first word and " OK NOOP
 * completed", calling pelorin::PauseAfterCommandLine between reading the line and answering it.
 * The constructor binds, listens and starts the thread. The destructor sets stopping_, then shuts
 * down the listener and, under clientLock_, the connection in client_, so a blocked accept4 or
 * recv returns and the thread can be joined.
 */
#include "paused_answer_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "PelorinLibrary/imap/session_pause.h"

namespace imap_bench {

PausedAnswerServer::PausedAnswerServer() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port zero in the zeroed address lets the kernel choose the port; getsockname then reads the
    // chosen one back into address.
    socklen_t length = sizeof address;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s, 4) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (s >= 0) ::close(s);
        // listener_ stays -1 and no thread starts, so running() reports false and the destructor
        // returns at once.
        return;
    }
    listener_ = s;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&PausedAnswerServer::Serve, this);
}

PausedAnswerServer::~PausedAnswerServer() {
    if (listener_ < 0) return;
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> hold(clientLock_);
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
    }
    thread_.join();
    ::close(listener_);
}

void PausedAnswerServer::Serve() {
    pelorin::PreparePauseTimer();
    while (!stopping_) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
        }
        {
            std::lock_guard<std::mutex> hold(clientLock_);
            client_ = client;
        }
        // Checked again after client_ is published: if the destructor ran before that, it saw
        // client_ as -1 and shut nothing down, and Answer would block in recv.
        if (!stopping_) Answer(client);
        std::lock_guard<std::mutex> hold(clientLock_);
        client_ = -1;
        ::close(client);
    }
}

void PausedAnswerServer::Answer(int client) {
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::string greeting = "* OK ready\r\n";
    ::send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL);
    std::string pending;
    std::string answer;
    char block[65536];
    for (;;) {
        const ssize_t got = ::recv(client, block, sizeof block, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the client closed and a negative value a failed read; either ends the
        // session, and Serve closes the socket.
        if (got <= 0) return;
        pending.append(block, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            // The tag is the buffered text before the first space; the line is then dropped up to
            // and including its newline.
            const std::string tag = pending.substr(0, pending.find(' '));
            pending.erase(0, end + 1);
            pelorin::PauseAfterCommandLine();
            answer = tag + " OK NOOP completed\r\n";
            if (::send(client, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
        }
    }
}

}  // namespace imap_bench
