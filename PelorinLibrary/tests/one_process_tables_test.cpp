// A host process as a real host is built: it links the platform layer, loads
// the built libPelorinLibrary.so by name and calls its exports. Whatever
// must be process-wide (the window-handle table, the message-box hook) is
// one for the host and every library of ours it loads.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "platform/core/window.h"

namespace fs = std::filesystem;

namespace {

// The host's view of the library: bound by name at first call.
class LoadedLibrary {
public:
    // RTLD_NOW resolves every symbol at load time. RTLD_LOCAL keeps the library's symbols out of
    // global lookup. RTLD_NODELETE keeps it mapped after dlclose.
    explicit LoadedLibrary(const std::string& name)
        : handle_(::dlopen((std::string(PELORIN_BIN_DIR) + "/" + name).c_str(),
                           RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {}
    ~LoadedLibrary() {
        if (handle_) ::dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    // Returns null when the name is not exported; the tests assert on that.
    template <typename F>
    F* bind(const char* name) {
        return reinterpret_cast<F*>(::dlsym(handle_, name));
    }

private:
    void* handle_;
};

// Binding port 0 on loopback lets the kernel pick a free port. The port is read back, and the
// socket is closed so a server can take it.
int freePort() {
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

// Sends the lines and reads until `until` appears (or 5 s pass).
std::string talk(int port, const std::vector<std::string>& lines, const std::string& until) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "";
    // MSG_NOSIGNAL makes a send to a closed server return an error instead of raising SIGPIPE.
    for (const std::string& line : lines) ::send(s, line.data(), line.size(), MSG_NOSIGNAL);
    std::string received;
    // Stops when until appears, when poll waits 5 s without data, or when recv reports close or an
    // error. Whatever has arrived is returned.
    while (received.find(until) == std::string::npos) {
        pollfd waiting{s, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) <= 0) break;
        char block[4096];
        const ssize_t got = ::recv(s, block, sizeof block, 0);
        if (got <= 0) break;
        received.append(block, static_cast<std::size_t>(got));
    }
    ::close(s);
    return received;
}

}  // namespace

// The host registers a window through its own platform layer and passes the handle to the library.
// The library's IMAP server must reach that window when an APPEND arrives.
TEST(OneProcessTables, TheHostsWindowHearsTheLoadedLibrarysImapServer) {
    LoadedLibrary library("libPelorinLibrary.so");
    ASSERT_TRUE(library.loaded()) << ::dlerror();
    auto init = library.bind<void(platform::HWND, const char*)>("InitImapServer");
    auto start = library.bind<int32_t(const char*, int32_t)>("ImapServerStart");
    auto uninit = library.bind<void()>("UnInitImapServer");
    ASSERT_TRUE(init && start && uninit);

    // mkdtemp makes a unique directory; INBOX is created under it, and the root is passed with a
    // trailing slash.
    char pattern[] = "/tmp/pelorin-host-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    fs::create_directory(root / "INBOX");
    std::atomic<int> appended{0};
    std::string sender;
    const platform::HWND window = platform::RegisterWindow(
        [&](unsigned message, platform::WPARAM w, platform::LPARAM) -> platform::LRESULT {
            if (message != platform::WM_USER + 10000) return 0;
            // w carries an array of C strings. The test counts messages whose first entry is
            // "APPEND" and records the fourth entry, which should be the From address.
            const auto* texts = reinterpret_cast<const char* const*>(w);
            if (std::string(texts[0]) == "APPEND") {
                sender = texts[3];
                ++appended;
            }
            return 0;
        });
    init(window, (root.string() + "/").c_str());
    const int port = freePort();
    ASSERT_EQ(start("localhost", port), 1);
    const std::string mail = "From: ann@example.org\r\nSubject: hi\r\n\r\nbody\r\n";
    // Logs in, then sends APPEND with the mail's byte count as an IMAP literal in braces, then the
    // mail itself. The reply is read until the tagged OK arrives.
    const std::string answer =
        talk(port,
             {"a LOGIN u p\r\n", "b APPEND INBOX {" + std::to_string(mail.size()) + "}\r\n",
              mail + "\r\n"},
             "b OK APPEND completed.");
    // The server is stopped before the window it reports to is destroyed.
    uninit();
    platform::DestroyWindow(window);
    fs::remove_all(root);
    EXPECT_NE(answer.find("b OK APPEND completed."), std::string::npos) << answer;
    EXPECT_EQ(appended.load(), 1);
    EXPECT_EQ(sender, "ann@example.org");
}

TEST(OneProcessTables, TheHostsMessageBoxHookServesTheLoadedLibrary) {
    LoadedLibrary library("libPelorinLibrary.so");
    ASSERT_TRUE(library.loaded()) << ::dlerror();
    auto setSession = library.bind<int32_t(void*)>("SetMAPISession");
    ASSERT_TRUE(setSession);
    // The handler is installed through the host's platform layer and records each text instead of
    // showing a box.
    std::vector<std::string> shown;
    auto old =
        platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
            shown.push_back(text);
            return platform::IDOK;
        });
    // With a null session, SetMAPISession is expected to return 1 and to have shown exactly one
    // message through the hook.
    EXPECT_EQ(setSession(nullptr), 1);
    // Put back before checking, so later tests see the earlier handler.
    platform::SetMessageBoxHandler(old);
    EXPECT_EQ(shown, std::vector<std::string>{"oovxrc"});
}

// Every library of ours that uses the platform layer takes it from the one
// shared libplatform_core.so instead of carrying a copy of its tables.
TEST(OneProcessTables, OurLibrariesShareThePlatformLibrary) {
    // For each library present in the bin directory, readelf -d lists its dynamic section, and a
    // NEEDED entry is expected to name libplatform_core.so.
    for (const char* name : {"libPelorinLibrary.so", "libPelorinCommon.so", "libPelorinOutlook.so",
                             "libmailclient_model.so", "libmailclient_store.so",
                             "libPelorinMapi.so", "libpelorin-wab.so", "libplatform_gui.so"}) {
        const std::string path = std::string(PELORIN_BIN_DIR) + "/" + name;
        if (!fs::exists(path)) continue;  // not built in this tree
        std::string output;
        // If popen fails, the output stays empty and the expectation below fails for that library.
        if (FILE* pipe = ::popen(("readelf -d '" + path + "'").c_str(), "r")) {
            char block[4096];
            std::size_t got;
            while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) output.append(block, got);
            ::pclose(pipe);
        }
        EXPECT_NE(output.find("[libplatform_core.so]"), std::string::npos) << name;
    }
}
