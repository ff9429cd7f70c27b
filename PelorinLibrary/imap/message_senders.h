// The sender address of each message file, read and parsed once: STORE
// tells the host the sender of every message whose \Flagged it clears, and
// reading and parsing the header anew each time cost most of a STORE over a
// large folder. A message file is never changed after it is written; the
// address is still kept with the file's identity, size and time and used
// only while the file at the path has the same.
#pragma once

#include <string>

namespace pelorin {

// The From address of the message file's header (as SenderAddress finds
// it); false when the file cannot be read.
bool MessageSender(const std::string& path, std::string* sender);

}  // namespace pelorin
