// Peers for the connection and mail-sending tests, all on 127.0.0.1: a free
// port, a child process with its output in a file, and a listener that
// answers nothing.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace smtp_test {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The message with the values of its Date and Message-ID lines (new at every
// send) put as "<date>" and "<id>".
inline std::string withFixedStamps(std::string message) {
    for (const std::string name : {"\r\nDate: ", "\r\nMessage-ID: "}) {
        const size_t at = message.find(name);
        if (at == std::string::npos) continue;
        const size_t start = at + name.size();
        const size_t end = message.find("\r\n", start);
        message.replace(start, end - start, name == "\r\nDate: " ? "<date>" : "<id>");
    }
    return message;
}

// A short subject (at most 33 bytes, in the charset the mail goes out in) as
// it goes out: as it is when it is printable ASCII, else as one encoded word.
inline std::string sentSubject(const std::string& subject, const std::string& charset = "EUC-KR") {
    bool ascii = true;
    for (const char c : subject) ascii = ascii && c >= 0x20 && c <= 0x7e;
    if (ascii) return subject;
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (size_t i = 0; i < subject.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(subject[i]) << 16;
        if (i + 1 < subject.size()) n |= static_cast<unsigned char>(subject[i + 1]) << 8;
        if (i + 2 < subject.size()) n |= static_cast<unsigned char>(subject[i + 2]);
        encoded += digits[n >> 18];
        encoded += digits[n >> 12 & 63];
        encoded += i + 1 < subject.size() ? digits[n >> 6 & 63] : '=';
        encoded += i + 2 < subject.size() ? digits[n & 63] : '=';
    }
    return "=?" + charset + "?B?" + encoded + "?=";
}

// The header block the client sends (its empty line included), its Date and
// Message-ID as withFixedStamps puts them; `subject` as it goes out.
inline std::string sentHeaders(const std::string& from, const std::string& to,
                               const std::string& subject, bool html = false,
                               const std::string& charset = "EUC-KR") {
    const std::string type = std::string("Content-Type: ") + (html ? "text/html" : "text/plain") +
                             "; charset=" + charset + "\r\n";
    return "From: " + from + "\r\nTo: " + to + "\r\n" + (html ? type : "") + "Subject: " + subject +
           "\r\nDate: <date>\r\nMessage-ID: <id>\r\nMIME-Version: 1.0\r\n" + (html ? "" : type) +
           "Content-Transfer-Encoding: 8bit\r\n\r\n";
}

// The bytes converted by the C library's converter; nothing when it does not
// know one of the charsets or meets a byte it cannot convert.
inline std::optional<std::string> iconvConvert(const char* to, const char* from,
                                               const std::string& bytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// UTF-8 text in code page 949; "" when it cannot be converted.
inline std::string toCp949(const std::string& utf8) {
    return iconvConvert("CP949", "UTF-8", utf8).value_or("");
}

// What a shell command prints on its standard output.
inline std::string runCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

inline sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A listening socket on 127.0.0.1 that never answers. With a backlog of 0
// and the queue filled, further connection attempts are not completed.
class SilentListener {
public:
    explicit SilentListener(int backlog = 8) {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(socket_, backlog);
    }
    ~SilentListener() {
        for (int s : clients_) ::close(s);
        ::close(socket_);
    }
    int port() const { return port_; }
    // True when a connection waits to be accepted.
    bool hasPendingConnection(int waitMs = 200) {
        pollfd waiting{socket_, POLLIN, 0};
        return ::poll(&waiting, 1, waitMs) > 0;
    }
    // Opens connections of our own until the accept queue is full.
    void fillQueue() {
        for (int i = 0; i < 8; ++i) {
            int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in address = loopback(port_);
            ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
            clients_.push_back(s);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

private:
    int socket_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};

// A port on 127.0.0.1 where nothing listens (at the time of the call).
inline int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

inline bool portAccepts(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

// A child process whose standard output and error go to a file and whose
// standard input is a pipe that stays open until stop().
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, std::filesystem::path output)
        : output_(std::move(output)) {
        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        stdin_ = input[1];
    }
    ~ChildProcess() { stop(false); }

    bool running() const { return pid_ > 0; }
    std::string output() const { return readFile(output_); }

    // Waits until the output contains text (or the process ended).
    bool waitForOutput(const std::string& text, int seconds = 20) {
        return waitUntil([&] { return output().find(text) != std::string::npos; }, seconds);
    }
    bool waitForPort(int port, int seconds = 20) {
        return waitUntil([&] { return portAccepts(port); }, seconds);
    }

    // Closes standard input (the recorder ends then) or sends SIGTERM, and
    // waits for the end.
    void stop(bool terminate) {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
        if (pid_ <= 0) return;
        if (terminate) ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    template <typename Condition>
    bool waitUntil(Condition condition, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) return true;
            if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return condition();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::filesystem::path output_;
    pid_t pid_ = -1;
    int stdin_ = -1;
};

// A fresh temporary directory, removed at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "smtp-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace smtp_test
