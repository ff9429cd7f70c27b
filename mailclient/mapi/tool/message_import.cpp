/*
 * Imports mail into one folder. importSource picks a reader by the kind of source, and each reader
 * hands message bytes to add. add checks the bytes and queues them in a batch, which is committed
 * every kBatchSize messages and again at the end of each source. Failures never stop an import:
 * problem counts each one as skipped with a line naming its origin, and a failed commit does so
 * for every message its batch held.
 */
#include "mailclient/mapi/tool/message_import.h"

#include "mailclient/mapi/tool/mbox_reader.h"
#include "mailclient/model/store/maildir.h"

#include <fnmatch.h>

#include <algorithm>

namespace mailclient::tool {

namespace fs = std::filesystem;

namespace {

// Regular files of a directory, by name, without hidden files.
std::vector<fs::path> filesOf(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A directory that cannot be read ends the listing silently with whatever was read; no problem
    // is recorded.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code fileError;
        // An entry whose type cannot be read is treated as not a regular file.
        if (name.empty() || name[0] == '.' || !it->is_regular_file(fileError)) continue;
        files.push_back(it->path());
    }
    // Sorting by path fixes the import order whatever order the directory gives.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

MessageImporter::MessageImporter(store::Profile& profile, std::string folderId)
    : profile_(profile), folderId_(std::move(folderId)) {}

void MessageImporter::importSource(const fs::path& source) {
    std::error_code ec;
    // Maildir is tested first because a Maildir is also a directory.
    if (store::maildir::isMaildir(source))
        importMaildir(source);
    else if (fs::is_directory(source, ec))
        importDirectory(source);
    else if (fs::is_regular_file(source, ec))
        importFile(source);
    else
        problem(source.string() + ": no such file or directory");
    commitBatch();
}

void MessageImporter::importMaildir(const fs::path& dir) {
    for (const fs::path& file : filesOf(dir / "new")) importMessageFile(file, false);
    for (const fs::path& file : filesOf(dir / "cur")) {
        std::string flags = store::maildir::flagsOf(file.filename().string());
        importMessageFile(file, flags.find('S') != std::string::npos);
    }
}

void MessageImporter::importDirectory(const fs::path& dir) {
    for (const fs::path& file : filesOf(dir)) {
        std::string name = file.filename().string();
        // The name pattern applies only here, never to Maildir files.
        if (!pattern_.empty() && fnmatch(pattern_.c_str(), name.c_str(), 0) != 0) continue;
        importMessageFile(file, false);
    }
}

void MessageImporter::importFile(const fs::path& file) {
    std::string bytes;
    try {
        bytes = store::maildir::readFile(file);
    } catch (const std::exception& e) {
        problem(file.string() + ": " + e.what());
        return;
    }
    // A file that does not start with "From " is one message taken whole; an empty file lands here
    // and then fails the header check.
    if (bytes.compare(0, 5, "From ") != 0) {
        add(bytes, false, file.string());
        return;
    }
    std::vector<std::string> messages = splitMbox(bytes);
    for (std::size_t i = 0; i < messages.size(); ++i)
        add(messages[i], false, file.string() + " (message " + std::to_string(i + 1) + ")");
}

void MessageImporter::importMessageFile(const fs::path& file, bool seen) {
    std::string bytes;
    try {
        bytes = store::maildir::readFile(file);
    } catch (const std::exception& e) {
        problem(file.string() + ": " + e.what());
        return;
    }
    add(withoutEnvelopeLine(bytes), seen, file.string());
}

void MessageImporter::add(std::string_view bytes, bool seen, const std::string& origin) {
    if (!looksLikeMessage(bytes)) {
        problem(origin + ": not a mail message");
        return;
    }
    try {
        // The batch is made on the first message and reused after each commit.
        if (!batch_) batch_.emplace(profile_, folderId_);
        batch_->add(bytes, seen);
        // The origin is recorded only once the batch has taken the message, so pendingOrigins_
        // matches the batch one for one.
        pendingOrigins_.push_back(origin);
    } catch (const std::exception& e) {
        problem(origin + ": " + e.what());
        return;
    }
    if (batch_->pending() >= kBatchSize) commitBatch();
}

void MessageImporter::commitBatch() {
    if (!batch_ || batch_->pending() == 0) return;
    try {
        counts_.imported += int(batch_->commit().size());
    } catch (const std::exception& e) {
        for (const std::string& origin : pendingOrigins_) problem(origin + ": " + e.what());
    }
    // Origins are cleared after success and failure alike, so none carries over into the next
    // batch.
    pendingOrigins_.clear();
}

void MessageImporter::problem(const std::string& text) {
    ++counts_.skipped;
    counts_.problems.push_back(text);
}

}  // namespace mailclient::tool
