/*
 * A blocking IMAP client on one loopback TCP socket. Received bytes collect in pending_, and
 * start_ marks where the unread part begins. line takes CR LF lines from there, fill compacts the
 * buffer and reads more, and answer reads lines up to the tagged reply, skipping literals by
 * advancing start_. command and append number their tags from next_.
 */
#include "fetch_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace imap_bench {

FetchClient::FetchClient(int port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure socket_ is -1, so every command returns a default Answer whose ok is false.
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        socket_ = -1;
        return;
    }
    // TCP_NODELAY sends short command lines at once instead of holding them back under Nagle's
    // algorithm.
    const int one = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

FetchClient::~FetchClient() {
    if (socket_ >= 0) ::close(socket_);
}

bool FetchClient::fill() {
    // Consumed bytes are dropped only before a read, so taking a line just moves start_.
    if (start_ > 0) {
        pending_.erase(0, start_);
        start_ = 0;
    }
    char block[65536];
    const ssize_t got = ::recv(socket_, block, sizeof block, 0);
    // A closed peer (0) and an error (-1) both end reading.
    if (got <= 0) return false;
    pending_.append(block, static_cast<std::size_t>(got));
    return true;
}

bool FetchClient::line(std::string* text) {
    for (;;) {
        const std::size_t end = pending_.find("\r\n", start_);
        if (end != std::string::npos) {
            text->assign(pending_, start_, end - start_);
            start_ = end + 2;
            return true;
        }
        if (!fill()) return false;
    }
}

std::string FetchClient::firstLine() {
    std::string text;
    if (socket_ < 0 || !line(&text)) return {};
    return text;
}

bool FetchClient::send(const std::string& bytes) {
    std::size_t done = 0;
    // send may write only part of the buffer, so it loops. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of SIGPIPE.
    while (done < bytes.size()) {
        const ssize_t sent =
            ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

FetchClient::Answer FetchClient::command(const std::string& text) {
    if (socket_ < 0) return {};
    // Tags count up per client: the third command is tagged "b3".
    const std::string tag = "b" + std::to_string(++next_);
    if (!send(tag + " " + text + "\r\n")) return {};
    return answer(tag);
}

FetchClient::Answer FetchClient::append(const std::string& mailbox, const std::string& message) {
    if (socket_ < 0) return {};
    const std::string tag = "b" + std::to_string(++next_);
    if (!send(tag + " APPEND " + mailbox + " (\\Seen) {" + std::to_string(message.size()) +
              "}\r\n"))
        return {};
    std::string reply;
    if (!line(&reply)) return {};
    if (reply.compare(0, 1, "+") != 0) return {};  // refused before the literal
    if (!send(message + "\r\n")) return {};
    return answer(tag);
}

FetchClient::Answer FetchClient::answer(const std::string& tag) {
    Answer answer;
    std::string current;
    bool inUntagged = false;
    while (line(&current)) {
        // After a literal, the following line continues the same response, so inUntagged keeps it
        // from being taken as the tagged reply.
        if (!inUntagged && current.compare(0, tag.size() + 1, tag + " ") == 0) {
            answer.ok = current.compare(tag.size() + 1, 2, "OK") == 0;
            return answer;
        }
        if (current.compare(0, 2, "* ") == 0) ++answer.untagged;
        // A line ending in {n} announces n bytes of literal; the line goes on after them.
        inUntagged = false;
        const std::size_t open = current.rfind('{');
        if (!current.empty() && current.back() == '}' && open != std::string::npos) {
            // For "* 1 FETCH (BODY[] {1234}" the size is 1234, since stoll stops at '}'. fill runs
            // until 1234 unread bytes are buffered, and they are then skipped.
            const int64_t size = std::stoll(current.substr(open + 1));
            while (static_cast<int64_t>(pending_.size() - start_) < size)
                if (!fill()) return answer;
            start_ += static_cast<std::size_t>(size);
            answer.literalBytes += size;
            inUntagged = true;
        }
    }
    // Reached when the connection ends before the tagged line; ok stays false and the counts so
    // far are kept.
    return answer;
}

}  // namespace imap_bench
