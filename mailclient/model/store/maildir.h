// Maildir files: names, flags, delivery and atomic replacement.
//
// A message lives in new/ as "<unique>" or in cur/ as "<unique>:2,<flags>".
// The unique part never changes while the message stays in its folder, so it
// is what the database keys messages by. Writes go to tmp/ first and are
// renamed into place, so a reader (or a crash) sees the old or the new file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mailclient::store::maildir {

namespace fs = std::filesystem;

// The unique part of a Maildir file name (everything before ":2,").
std::string uniquePart(std::string_view fileName);
// The flags after ":2," (empty for a file in new/ or without an info part).
std::string flagsOf(std::string_view fileName);
// A file name in cur/ with the flags sorted and de-duplicated.
std::string curName(std::string_view unique, std::string_view flags);
// Flags with `flag` added or removed.
std::string withFlag(std::string_view flags, char flag, bool on);

// A fresh unique name: "<seconds>.M<micros>P<pid>Q<counter>.<host>".
std::string newUniqueName();

// Makes dir/cur, dir/new and dir/tmp.
void ensureMaildir(const fs::path& dir);
// True when the directory has cur/, new/ and tmp/.
bool isMaildir(const fs::path& dir);

// Removes what writers left in the Maildir folder's tmp/: files older than
// 36 hours (the Maildir rule, whoever wrote them), and our own ".part" files
// written on this host by a process that is gone. Returns how many went.
int removeStaleTemporaries(const fs::path& dir);

// Writes a new file's bytes to the open file `fd`, as they come (a message
// of any size is never held whole); returns 0, or the system's error (errno)
// of a write that failed.
using FileWriter = std::function<int(int fd)>;
// Writes all of `bytes` to `fd`: 0, or the system's error.
int writeAll(int fd, std::string_view bytes);
// Copies the file at `source` to `fd` a chunk at a time: 0, or the system's error.
int copyFileInto(int fd, const fs::path& source);

// Writes `bytes` to a new file in dir/tmp, flushes it to disk and renames it
// to `target` (which may be an existing message: it is replaced atomically).
void writeAtomically(const fs::path& dir, const fs::path& target, std::string_view bytes);
void writeAtomically(const fs::path& dir, const fs::path& target, const FileWriter& write);

// Writes `bytes` to a new file in dir/tmp without flushing it; its path.
fs::path writeTemporary(const fs::path& dir, std::string_view bytes);
fs::path writeTemporary(const fs::path& dir, const FileWriter& write);
// Flushes files to disk (their data and size).
void flushFiles(const std::vector<fs::path>& files);
// Makes renames into a directory durable.
void syncDirectory(const fs::path& dir);

// The message without a leading mbox "From " line (as a delivery agent strips it).
std::string_view withoutMboxFromLine(std::string_view bytes);

// Reads a whole file; throws StoreError(NotFound) when it is missing.
std::string readFile(const fs::path& path);
// Reads the header block of a message (up to and including the first empty
// line; a file without one is all header). A block that has not ended within
// platform::kMailHeaderLimit bytes is cut: the whole lines within the limit
// are given, `cut` is set, and nothing after the limit is read.
std::string readHeaderBlock(const fs::path& path, bool* cut = nullptr);
// Reads a whole message file; but for one whose header block is cut, only
// that block followed by an empty line (the header without the body, which
// is never read), with `cut` set.
std::string readMessage(const fs::path& path, bool* cut = nullptr);
// Reads a message file as readMessage does, but no more than `bodyBytes`
// bytes after its header block; `whole` tells whether that was all of it.
std::string readMessageStart(const fs::path& path, std::size_t bodyBytes, bool* cut, bool* whole);
// Reads at most `limit` bytes from the start of a file.
std::string readFileStart(const fs::path& path, std::size_t limit);

// A message file opened to be parsed.
struct OpenedMessage {
    // The whole file (readMessage); or, with `fd`, its header block alone.
    std::string bytes;
    bool cut = false;
    // The open file, for the caller to close: kept when it is larger than
    // asked for and its header block has ended, so that its body is parsed
    // from the file instead of a copy in memory; -1 otherwise.
    int fd = -1;
};
// Opens a message file: a file of at most `wholeUpTo` bytes is read whole.
OpenedMessage openMessage(const fs::path& path, std::uintmax_t wholeUpTo);

}  // namespace mailclient::store::maildir
