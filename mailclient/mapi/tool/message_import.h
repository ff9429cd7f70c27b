// Importing mail into a profile folder from message files, an mbox or a
// Maildir.
#pragma once

#include "mailclient/model/store/message_batch.h"
#include "mailclient/model/store/profile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mailclient::tool {

struct ImportCounts {
    int imported = 0;
    int skipped = 0;                    // files that are not messages, unreadable files
    std::vector<std::string> problems;  // one line per skipped file or failed source
};

class MessageImporter {
public:
    MessageImporter(store::Profile& profile, std::string folderId);

    // Only files whose names match this shell pattern are taken from a
    // directory of message files ("" takes every file).
    void setNamePattern(std::string pattern) { pattern_ = std::move(pattern); }

    // A Maildir (cur/ and new/; the seen flag is kept), a directory of message
    // files (one message each, not recursive), an mbox file (starts with a
    // "From " line) or a single message file. Messages are delivered in
    // batches (one disk flush and one database commit each); all of them are
    // in the folder when this returns.
    void importSource(const std::filesystem::path& source);

    // Messages delivered per batch at most.
    static constexpr std::size_t kBatchSize = 1000;

    const ImportCounts& counts() const { return counts_; }

private:
    void importMaildir(const std::filesystem::path& dir);
    void importDirectory(const std::filesystem::path& dir);
    void importFile(const std::filesystem::path& file);
    void importMessageFile(const std::filesystem::path& file, bool seen);
    void add(std::string_view bytes, bool seen, const std::string& origin);
    void commitBatch();
    void problem(const std::string& text);

    store::Profile& profile_;
    std::string folderId_;
    std::string pattern_;
    ImportCounts counts_;
    std::optional<store::MessageBatch> batch_;
    std::vector<std::string> pendingOrigins_;  // of the messages in batch_
};

}  // namespace mailclient::tool
