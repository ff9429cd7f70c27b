// A bare loopback server that answers each command line with
// "<tag> OK NOOP completed" after the session's own pause (one read, the
// pause, one write, nothing else): the least processor time per command a
// server that pauses between a line and its answer spends on this machine,
// for the IMAP server's one-command cases to be measured against. Serves
// one client after the other on a thread of its own, in this process.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace imap_bench {

class PausedAnswerServer {
public:
    PausedAnswerServer();
    ~PausedAnswerServer();
    PausedAnswerServer(const PausedAnswerServer&) = delete;
    PausedAnswerServer& operator=(const PausedAnswerServer&) = delete;

    bool running() const { return listener_ >= 0; }
    int port() const { return port_; }

private:
    void Serve();
    void Answer(int client);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex clientLock_;
    int client_ = -1;  // the connection being served (shut down to stop)
    std::thread thread_;
};

}  // namespace imap_bench
