// The server is its owner's: a program of another user on the same machine
// is refused before the greeting, whatever name and password it would give,
// while the owner's programs log in as before. The owner of a loopback peer
// is found for IPv4, IPv6 and IPv6 sockets talking to IPv4 addresses, by
// both ways the kernel tells it.
#include <grp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "PelorinLibrary/imap/peer_owner.h"
#include "PelorinLibrary/imap/tests/imap_test_support.h"

using namespace imap_test;

namespace {

constexpr uid_t kNobody = 65534;

// A listener on the loopback address of the family, on a free port.
int listenOn(int family, sockaddr_storage* address) {
    const int listener = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    *address = {};
    socklen_t length;
    if (family == AF_INET) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(*address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof v4;
    } else {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(*address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        length = sizeof v6;
    }
    if (::bind(listener, reinterpret_cast<sockaddr*>(address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

// The peer's address for a client of the family: an IPv6 client of an IPv4
// listener connects to the mapped address ::ffff:127.0.0.1.
sockaddr_storage targetFor(const sockaddr_storage& listening, int clientFamily, socklen_t* length) {
    sockaddr_storage target = listening;
    *length = listening.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    if (clientFamily == AF_INET6 && listening.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(listening);
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = v4.sin_port;
        v6.sin6_addr.s6_addr[10] = v6.sin6_addr.s6_addr[11] = 0xff;
        std::memcpy(&v6.sin6_addr.s6_addr[12], &v4.sin_addr, 4);
        target = {};
        std::memcpy(&target, &v6, sizeof v6);
        *length = sizeof v6;
    }
    return target;
}

// Connects from a child process running as `uid` and keeps the connection
// open until `release` is closed; the accepted socket, or -1.
int acceptFromChild(int listener, const sockaddr_storage& target, socklen_t length,
                    int clientFamily, uid_t uid, pid_t* child, int* release) {
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0) return -1;
    *child = ::fork();
    if (*child == 0) {
        ::close(gate[1]);
        if (uid != ::geteuid() &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
             ::setresuid(uid, uid, uid) != 0))
            ::_exit(2);
        const int client = ::socket(clientFamily, SOCK_STREAM, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&target), length) != 0) ::_exit(3);
        char byte;
        (void)::read(gate[0], &byte, 1);
        // Reset rather than closed: the connection is gone at once.
        const linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::_exit(0);
    }
    ::close(gate[0]);
    *release = gate[1];
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) != 1) return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

bool familyWorks(int family) {
    const int probe = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    ::close(probe);
    return true;
}

std::string describe(const std::optional<uid_t>& owner) {
    return owner ? std::to_string(*owner) : std::string("none");
}

}  // namespace

TEST(ImapOtherUser, TheOwnerOfALoopbackPeerIsFoundBothWays) {
    const struct {
        const char* name;
        int listenerFamily;
        int clientFamily;
    } connections[] = {
        {"IPv4", AF_INET, AF_INET},
        {"IPv6 to a mapped IPv4 address", AF_INET, AF_INET6},
        {"IPv6", AF_INET6, AF_INET6},
    };
    std::vector<uid_t> users{::geteuid()};
    if (::geteuid() == 0) users.push_back(kNobody);
    for (const auto& connection : connections) {
        sockaddr_storage listening;
        const int listener = listenOn(connection.listenerFamily, &listening);
        if (listener < 0 || !familyWorks(connection.clientFamily)) {
            // A machine without IPv6 on its loopback interface.
            std::printf("%s: not tried, no IPv6 loopback here\n", connection.name);
            if (listener >= 0) ::close(listener);
            continue;
        }
        for (const uid_t uid : users) {
            socklen_t length;
            const sockaddr_storage target = targetFor(listening, connection.clientFamily, &length);
            pid_t child = -1;
            int release = -1;
            const int accepted = acceptFromChild(listener, target, length, connection.clientFamily,
                                                 uid, &child, &release);
            EXPECT_GE(accepted, 0) << connection.name << " as " << uid;
            if (accepted >= 0) {
                EXPECT_EQ(describe(pelorin::PeerOwnerByDiagnostics(accepted)), std::to_string(uid))
                    << connection.name;
                EXPECT_EQ(describe(pelorin::PeerOwnerFromProcTables(accepted)), std::to_string(uid))
                    << connection.name;
                EXPECT_EQ(pelorin::PeerIsOwnUser(accepted), uid == ::geteuid()) << connection.name;
            }
            ::close(release);
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << connection.name << " client as " << uid;
            // Once the peer has reset the connection, its owner cannot be
            // told: refused.
            if (accepted >= 0) {
                for (int wait = 0; wait < 500 && pelorin::PeerOwner(accepted); ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_FALSE(pelorin::PeerOwner(accepted)) << connection.name;
                EXPECT_FALSE(pelorin::PeerIsOwnUser(accepted)) << connection.name;
                ::close(accepted);
            }
        }
        ::close(listener);
    }
}

namespace {

// A Python imaplib client that tries to read and change the store: it
// prints "refused" and the server's words when it is not let in, otherwise
// what it found and did.
std::string clientScript(int port) {
    return "import imaplib\n"
           "try:\n"
           "    m = imaplib.IMAP4(\"127.0.0.1\", " +
           std::to_string(port) +
           ")\n"
           "except Exception as e:\n"
           "    print(\"refused\", e)\n"
           "    raise SystemExit(0)\n"
           "print(\"login\", m.login(\"anyone\", \"anything\")[0])\n"
           "print(\"list\", m.list()[1])\n"
           "print(\"select\", m.select(\"INBOX\")[1])\n"
           "print(\"fetch\", m.fetch(\"1\", \"(RFC822)\")[1])\n"
           "print(\"delete\", m.delete(\"Private\")[0])\n"
           "m.logout()\n";
}

std::string runClient(int port, bool asNobody) {
    const std::string python = "/usr/bin/python3 -c '" + clientScript(port) + "'";
    std::string output;
    runCommand(
        "cd / && " +
            (asNobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " + python : python),
        &output, std::chrono::seconds(60));
    return output;
}

}  // namespace

TEST(ImapOtherUser, AnotherUsersClientIsRefusedAndTheOwnersLogsIn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user (setpriv)";
    RunningServer server;
    ASSERT_EQ(server.started(), 1);
    const fs::path source = server.dir().path() / "source";
    writeFile(source, "From: ann@example.org\r\nSubject: private\r\n\r\nsecret body\r\n");
    ASSERT_EQ(SaveTempFileToImap("INBOX", source.c_str(), 0, 0, 0, 0, 0, 1), 1);
    fs::remove(source);
    fs::create_directory(server.dir().path() / "Private");
    writeFile(server.dir().path() / "Private" / "keep", "kept");

    const std::string other = runClient(server.port(), true);
    EXPECT_EQ(other.rfind("refused", 0), 0u) << other;
    EXPECT_NE(other.find("BYE"), std::string::npos) << other;
    EXPECT_EQ(other.find("secret"), std::string::npos) << other;
    EXPECT_EQ(readFile(server.dir().path() / "Private" / "keep"), "kept");

    const std::string owner = runClient(server.port(), false);
    EXPECT_NE(owner.find("login OK"), std::string::npos) << owner;
    EXPECT_NE(owner.find("secret body"), std::string::npos) << owner;
    EXPECT_NE(owner.find("delete OK"), std::string::npos) << owner;
    EXPECT_FALSE(fs::exists(server.dir().path() / "Private"));
}
