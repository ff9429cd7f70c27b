// The sender address of each message file, read and parsed once: STORE
// tells the host the sender of every message whose \Flagged it clears, and
// reading and parsing the header anew each time cost most of a STORE over a
// large folder. A message file is never changed after it is written; an
// address is still kept with the file's identity, size and time, and used
// only while the file at the path has the same. Checking that costs a look
// at the file, except while its folder directory is the same as when it
// was last checked (no file has come, gone or been renamed there since).
#pragma once

#include <sys/stat.h>

#include <string>

namespace pelorin {

// The senders of the messages of one folder directory, for one command.
class FolderSenders {
public:
    explicit FolderSenders(std::string directory);

    // The From address of the message file's header (as SenderAddress
    // finds it); false when the file cannot be read.
    bool Sender(const std::string& fileName, std::string* sender);

private:
    std::string directory_;
    bool directoryKnown_ = false;
    struct stat directoryInfo_ {};
};

}  // namespace pelorin
