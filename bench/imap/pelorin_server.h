// The server under test: this library's IMAP server, in the benchmark's own
// process, on 127.0.0.1 on a free port, over a temporary mailbox root whose
// folders hold the given messages, written in the store's own format
// (without flags). Stopped and removed when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace imap_bench {

class PelorinServer {
public:
    using Folder = std::pair<std::string, std::vector<std::string>>;
    explicit PelorinServer(const std::vector<Folder>& folders);
    ~PelorinServer();
    PelorinServer(const PelorinServer&) = delete;
    PelorinServer& operator=(const PelorinServer&) = delete;

    bool running() const { return running_; }
    int port() const { return port_; }
    const std::string& error() const { return error_; }

private:
    std::string root_;
    std::string error_;
    int port_ = 0;
    bool running_ = false;
    std::uintptr_t window_ = 0;
};

}  // namespace imap_bench
