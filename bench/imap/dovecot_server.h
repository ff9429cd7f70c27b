// Dovecot as the IMAP benchmark's peer: started from a private configuration
// in a temporary directory (127.0.0.1 on a free port, no TLS, one user
// "bench" with the password "bench", Maildir++ folders holding the given
// messages) and stopped, with every process it started, when the object
// goes. The benchmark's process being killed stops it too.
#pragma once

#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

namespace imap_bench {

class DovecotServer {
public:
    // Each folder by name ("INBOX" is the top of the Maildir, any other name
    // a "." sub-folder) with its messages in order, stored without flags.
    using Folder = std::pair<std::string, std::vector<std::string>>;
    // Maildir, or Dovecot's own single-file-per-message format (sdbox),
    // filled from the same Maildir by doveadm once the server runs.
    enum class Storage { kMaildir, kSdbox };
    explicit DovecotServer(const std::vector<Folder>& folders, Storage storage = Storage::kMaildir);
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }  // the master process
    int port() const { return port_; }
    // Why it is not running (empty while it runs).
    const std::string& error() const { return error_; }

private:
    bool Prepare(const std::vector<Folder>& folders);
    bool Launch();
    bool AwaitGreeting();
    bool ImportIntoSdbox();
    void Stop();

    Storage storage_;
    std::string dir_;
    std::string error_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace imap_bench
