#include "PelorinLibrary/imap/peer_owner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace pelorin {
namespace {

// The two ends of a connection as the kernel keys it, always as IPv6
// addresses (an IPv4 address in its mapped form, ::ffff:a.b.c.d).
struct Ends {
    in6_addr ourAddress{};
    in6_addr peerAddress{};
    uint16_t ourPort = 0;  // network byte order
    uint16_t peerPort = 0;
};

in6_addr Mapped(in_addr address) {
    in6_addr mapped{};
    mapped.s6_addr[10] = 0xff;
    mapped.s6_addr[11] = 0xff;
    std::memcpy(&mapped.s6_addr[12], &address, 4);
    return mapped;
}

bool ReadEnd(const sockaddr_storage& address, in6_addr* ip, uint16_t* port) {
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        *ip = Mapped(v4.sin_addr);
        *port = v4.sin_port;
        return true;
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        *ip = v6.sin6_addr;
        *port = v6.sin6_port;
        return true;
    }
    return false;
}

bool ReadEnds(int socket, Ends* ends) {
    sockaddr_storage ours{}, peer{};
    socklen_t ourLength = sizeof ours, peerLength = sizeof peer;
    return ::getsockname(socket, reinterpret_cast<sockaddr*>(&ours), &ourLength) == 0 &&
           ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
           ReadEnd(ours, &ends->ourAddress, &ends->ourPort) &&
           ReadEnd(peer, &ends->peerAddress, &ends->peerPort);
}

// Only a socket of a connection names its creator: a listener on the same
// port, or what stays of a closed connection (kept as user 0), does not.
bool IsConnectedState(int state) {
    switch (state) {
        case TCP_ESTABLISHED:
        case TCP_FIN_WAIT1:
        case TCP_FIN_WAIT2:
        case TCP_CLOSE_WAIT:
        case TCP_LAST_ACK:
        case TCP_CLOSING:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<uid_t> PeerOwnerByDiagnostics(int socket) {
    Ends ends;
    if (!ReadEnds(socket, &ends)) return std::nullopt;
    // The peer's socket is the one whose own end is our peer's address.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    inet_diag_req_v2& request = message.request;
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0u;
    request.id.idiag_sport = ends.peerPort;
    request.id.idiag_dport = ends.ourPort;
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    const bool ipv4 =
        IN6_IS_ADDR_V4MAPPED(&ends.ourAddress) && IN6_IS_ADDR_V4MAPPED(&ends.peerAddress);
    if (ipv4) {
        // Also finds an IPv6 socket talking to an IPv4 address.
        request.sdiag_family = AF_INET;
        std::memcpy(request.id.idiag_src, &ends.peerAddress.s6_addr[12], 4);
        std::memcpy(request.id.idiag_dst, &ends.ourAddress.s6_addr[12], 4);
    } else {
        request.sdiag_family = AF_INET6;
        std::memcpy(request.id.idiag_src, &ends.peerAddress, 16);
        std::memcpy(request.id.idiag_dst, &ends.ourAddress, 16);
    }

    const int link = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (link < 0) return std::nullopt;
    // The kernel answers at once; the wait only keeps a broken answer from
    // holding up the accept loop.
    timeval wait{1, 0};
    ::setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::optional<uid_t> owner;
    alignas(nlmsghdr) char answer[8192];
    if (::sendto(link, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) == static_cast<ssize_t>(sizeof message)) {
        const ssize_t got = ::recv(link, answer, sizeof answer, 0);
        int left = static_cast<int>(got);
        for (auto* part = reinterpret_cast<nlmsghdr*>(answer); got > 0 && NLMSG_OK(part, left);
             part = NLMSG_NEXT(part, left)) {
            if (part->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                part->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                break;
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(part));
            if (IsConnectedState(found->idiag_state) && found->id.idiag_sport == ends.peerPort &&
                found->id.idiag_dport == ends.ourPort)
                owner = found->idiag_uid;
            break;
        }
    }
    ::close(link);
    return owner;
}

std::optional<uid_t> PeerOwnerFromProcTables(int socket) {
    Ends ends;
    if (!ReadEnds(socket, &ends)) return std::nullopt;
    // The tables print each address as the words it is kept in, in hex, and
    // each port as a number in hex; the peer's socket has our peer's end as
    // its local end.
    auto hexOf = [](const in6_addr& address, bool ipv4) {
        uint32_t words[4];
        std::memcpy(words, &address, sizeof words);
        char text[40];
        if (ipv4)
            std::snprintf(text, sizeof text, "%08X", words[3]);
        else
            std::snprintf(text, sizeof text, "%08X%08X%08X%08X", words[0], words[1], words[2],
                          words[3]);
        return std::string(text);
    };
    const bool mapped =
        IN6_IS_ADDR_V4MAPPED(&ends.ourAddress) && IN6_IS_ADDR_V4MAPPED(&ends.peerAddress);
    const unsigned peerPort = ntohs(ends.peerPort), ourPort = ntohs(ends.ourPort);
    for (const bool ipv4 : {true, false}) {
        if (ipv4 && !mapped) continue;
        std::ifstream table(ipv4 ? "/proc/net/tcp" : "/proc/net/tcp6");
        const std::string peerHex = hexOf(ends.peerAddress, ipv4);
        const std::string ourHex = hexOf(ends.ourAddress, ipv4);
        std::string line;
        while (std::getline(table, line)) {
            char local[40], remote[40];
            unsigned localPort, remotePort, state, uid;
            if (std::sscanf(line.c_str(),
                            " %*u: %32[0-9A-Fa-f]:%x %32[0-9A-Fa-f]:%x %x %*x:%*x %*x:%*x %*x %u",
                            local, &localPort, remote, &remotePort, &state, &uid) != 6)
                continue;
            if (localPort == peerPort && remotePort == ourPort && peerHex == local &&
                ourHex == remote && IsConnectedState(static_cast<int>(state)))
                return static_cast<uid_t>(uid);
        }
    }
    return std::nullopt;
}

std::optional<uid_t> PeerOwner(int socket) {
    if (const auto owner = PeerOwnerByDiagnostics(socket)) return owner;
    // A kernel without the diagnostics interface for TCP still has the tables.
    return PeerOwnerFromProcTables(socket);
}

bool PeerIsOwnUser(int socket) {
    const auto owner = PeerOwner(socket);
    return owner && *owner == ::geteuid();
}

}  // namespace pelorin
