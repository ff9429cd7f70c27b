#include "pelorin_server.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/imap/mail_index_format.h"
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
    // Each folder written as the store keeps it: the message files, the
    // index with one record each (UIDs 1 to n, no flags) and the number of
    // the last file. Storing message by message would cost a reload of the
    // folder each, which no benchmark here measures.
    for (const auto& [name, messages] : folders) {
        const fs::path folder = root / name;
        fs::create_directory(folder);
        std::string index = pelorin::FormatIndexNumber(static_cast<long>(messages.size()));
        for (std::size_t i = 0; i < messages.size(); ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "mesg%08zu.msg", i + 1);
            std::ofstream(folder / file, std::ios::binary)
                .write(messages[i].data(), static_cast<std::streamsize>(messages[i].size()));
            pelorin::MessageEntry entry;
            entry.uid = static_cast<int32_t>(i + 1);
            entry.fileName = file;
            index += pelorin::FormatIndexRecord(entry);
        }
        std::ofstream(folder / "mail.vsm", std::ios::binary) << index;
        char number[16];
        std::snprintf(number, sizeof number, "%08zu", messages.size());
        std::ofstream(folder / "mesgnum.vsm", std::ios::binary) << number;
        if (!fs::exists(folder / "mail.vsm")) error_ = "cannot write the folder " + name;
    }
    if (!error_.empty()) return;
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
