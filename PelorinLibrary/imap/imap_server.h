// The IMAP server: a loopback listener, an accept thread and 20 session
// slots. One process-wide instance serves the exports.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "PelorinLibrary/imap/listen_socket.h"

namespace pelorin {

class ImapSession;
class TcpConnection;

class ImapServer {
public:
    static constexpr int kSlotCount = 20;

    static ImapServer& Instance();

    ImapServer() = default;
    ~ImapServer();
    ImapServer(const ImapServer&) = delete;
    ImapServer& operator=(const ImapServer&) = delete;

    // Forgets earlier state; a server still running is stopped first, so no
    // session or accept thread is lost track of.
    void Prepare();
    // 1 started; -100 already running; -10, -30, -40 listener failures;
    // -200 the accept thread could not be started.
    int Start(const std::string& host, int port);
    // The stop step, then waits for the accept thread to end. Always 1.
    int Stop();

    // Sessions in running state (for the host and for tests).
    int RunningSessions();

private:
    void AcceptLoop(int listener);
    void Register(std::unique_ptr<TcpConnection> connection, int socket);
    void StopStep();
    void JoinAcceptThread();

    std::mutex controlLock_;  // one export at a time
    std::mutex lock_;         // slots, running and the listener
    std::string host_;
    ListenSocket listener_;
    int port_ = 0;
    std::thread acceptThread_;
    bool running_ = false;
    std::array<std::shared_ptr<ImapSession>, kSlotCount> slots_;
};

}  // namespace pelorin
