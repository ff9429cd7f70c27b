// A minimal IMAP client for the benchmark: sends one command (or an APPEND
// with its literal) and reads the answer up to its tagged line, skipping
// literals, counting their bytes.
#pragma once

#include <cstdint>
#include <string>

namespace imap_bench {

class FetchClient {
public:
    explicit FetchClient(int port);
    ~FetchClient();
    FetchClient(const FetchClient&) = delete;
    FetchClient& operator=(const FetchClient&) = delete;

    bool connected() const { return socket_ >= 0; }

    struct Answer {
        bool ok = false;           // the tagged line said OK
        int64_t untagged = 0;      // untagged lines (a FETCH line with its literal counts once)
        int64_t literalBytes = 0;  // bytes inside literals
    };
    Answer command(const std::string& text);
    // APPEND of the message to the mailbox with \Seen, its literal sent once
    // the server asks for it; not ok when the server refuses it at once.
    Answer append(const std::string& mailbox, const std::string& message);

    // The greeting (or whatever line came first).
    std::string firstLine();

private:
    bool fill();
    bool line(std::string* text);
    bool send(const std::string& bytes);
    // Reads the answer to the command of the tag up to its tagged line.
    Answer answer(const std::string& tag);

    int socket_ = -1;
    int next_ = 0;
    std::string pending_;
    std::size_t start_ = 0;
};

}  // namespace imap_bench
