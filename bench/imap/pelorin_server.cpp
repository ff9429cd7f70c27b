#include "pelorin_server.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PelorinLibrary/exports.h"
#include "free_port.h"
#include "platform/core/window.h"

namespace imap_bench {
namespace {

namespace fs = std::filesystem;

}  // namespace

PelorinServer::PelorinServer(const std::vector<Folder>& folders) {
    std::string pattern = (fs::temp_directory_path() / "pelorin-imap-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error_ = "no temporary directory";
        return;
    }
    root_ = pattern;
    const fs::path root(root_);
    window_ = platform::RegisterWindow(
        [](unsigned, platform::WPARAM, platform::LPARAM) -> platform::LRESULT { return 0; });
    InitImapServer(window_, (root_ + "/").c_str());
    const fs::path source = root / "source.eml";
    for (const auto& [name, messages] : folders) {
        fs::create_directory(root / name);
        for (const std::string& message : messages) {
            std::ofstream(source, std::ios::binary | std::ios::trunc)
                .write(message.data(), static_cast<std::streamsize>(message.size()));
            SaveTempFileToImap(name.c_str(), source.c_str(), 0, 0, 0, 0, 0, 0);
        }
    }
    fs::remove(source);
    port_ = FreePort();
    running_ = ImapServerStart("localhost", port_) == 1;
    if (!running_) error_ = "the server did not start";
}

PelorinServer::~PelorinServer() {
    if (root_.empty()) return;
    UnInitImapServer();
    platform::DestroyWindow(window_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

}  // namespace imap_bench
