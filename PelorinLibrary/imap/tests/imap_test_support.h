// Shared pieces of the IMAP server tests: a temporary mailbox root, a free
// loopback port, a server started on it with a recording host window, and a
// plain line client.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/imap/host_notification.h"
#include "platform/core/window.h"

namespace imap_test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every entry below the directory (links not followed), as paths relative
// to it, sorted.
inline std::vector<std::string> entriesBelow(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(item.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pelorin-imap-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }
    // The mailbox root as the host gives it: with a trailing separator.
    std::string root() const { return path_.string() + "/"; }

private:
    fs::path path_;
};

inline int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// The four texts of one notification as the host window received them.
using Notification = std::vector<std::string>;

// A host window that records the notifications sent to it.
class RecordingWindow {
public:
    RecordingWindow() {
        window_ = platform::RegisterWindow(
            [this](unsigned message, platform::WPARAM w, platform::LPARAM l) -> platform::LRESULT {
                if (message != 11024 || l != 0) return 0;
                const auto* record = reinterpret_cast<const pelorin::HostNotification*>(w);
                std::lock_guard<std::mutex> hold(lock_);
                received_.push_back(
                    {record->texts[0], record->texts[1], record->texts[2], record->texts[3]});
                return 0;
            });
    }
    ~RecordingWindow() { platform::DestroyWindow(window_); }
    platform::HWND handle() const { return window_; }
    std::vector<Notification> received() {
        std::lock_guard<std::mutex> hold(lock_);
        return received_;
    }

private:
    platform::HWND window_;
    std::mutex lock_;
    std::vector<Notification> received_;
};

// A mailbox root with an INBOX folder and a server listening on it.
class RunningServer {
public:
    RunningServer() : port_(freePort()) {
        std::filesystem::create_directory(dir_.path() / "INBOX");
        InitImapServer(window_.handle(), dir_.root().c_str());
        started_ = ImapServerStart("localhost", port_);
    }
    ~RunningServer() { UnInitImapServer(); }
    int port() const { return port_; }
    int started() const { return started_; }
    const TempDir& dir() const { return dir_; }
    RecordingWindow& window() { return window_; }

private:
    TempDir dir_;
    RecordingWindow window_;
    int port_;
    int started_ = 0;
};

// A blocking line client on 127.0.0.1.
class LineClient {
public:
    explicit LineClient(int port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~LineClient() { ::close(socket_); }
    bool connected() const { return connected_; }

    void send(const std::string& text) { ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL); }

    // The next line without CR LF; "<closed>" when the server closed the
    // connection, "<timeout>" when nothing came within the wait.
    std::string line(int waitMs = 5000) {
        for (;;) {
            const std::size_t end = pending_.find("\r\n");
            if (end != std::string::npos) {
                std::string text = pending_.substr(0, end);
                pending_.erase(0, end + 2);
                return text;
            }
            pollfd waiting{socket_, POLLIN, 0};
            if (::poll(&waiting, 1, waitMs) <= 0) return "<timeout>";
            char block[4096];
            const ssize_t got = ::recv(socket_, block, sizeof block, 0);
            if (got <= 0) return "<closed>";
            pending_.append(block, static_cast<std::size_t>(got));
        }
    }

    // Sends a command and returns the lines up to the tagged answer.
    std::vector<std::string> command(const std::string& tag, const std::string& text) {
        send(tag + " " + text + "\r\n");
        std::vector<std::string> lines;
        for (;;) {
            lines.push_back(line());
            const std::string& last = lines.back();
            if (last.rfind(tag + " ", 0) == 0 || last[0] == '<') return lines;
        }
    }

private:
    int socket_ = -1;
    bool connected_ = false;
    std::string pending_;
};

// Appends one message to INBOX with a synchronising literal; returns the
// tagged answer ("no continuation" when the server did not ask for it).
inline std::string appendMessage(LineClient& client, const std::string& tag,
                                 const std::string& message) {
    client.send(tag + " APPEND INBOX (\\Seen) {" + std::to_string(message.size()) + "}\r\n");
    if (client.line() != "+ Ready") return "no continuation";
    client.send(message + "\r\n");
    for (;;) {
        std::string line = client.line();
        if (line.rfind(tag + " ", 0) == 0 || line[0] == '<') return line;
    }
}

// Runs a command line and returns its exit status and everything it printed.
// The command runs in a process group of its own; one still running after
// `limit` is killed with everything it started and counts as failed (-1),
// its output ending in a note, so a client waiting for an answer that never
// comes fails the test instead of hanging it.
inline int runCommand(const std::string& commandLine, std::string* output,
                      std::chrono::seconds limit = std::chrono::seconds(300)) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return -1;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        ::dup2(channel[1], STDOUT_FILENO);
        ::dup2(channel[1], STDERR_FILENO);
        ::execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(child, child);
    ::close(channel[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   deadline - std::chrono::steady_clock::now())
            .count();
    };
    bool overdue = false;
    for (;;) {
        if (left() <= 0) {
            overdue = true;
            break;
        }
        pollfd waiting{channel[0], POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left(), 1000)));
        if (ready <= 0) continue;
        char block[4096];
        const ssize_t got = ::read(channel[0], block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output->append(block, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    for (;;) {
        if (!overdue && left() <= 0) overdue = true;
        if (overdue) ::kill(-child, SIGKILL);
        const pid_t done = ::waitpid(child, &status, overdue ? 0 : WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return -1;
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (overdue) {
        *output += "\n<killed: still running after " + std::to_string(limit.count()) + " s>\n";
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace imap_test
