// Splitting an mbox file into messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mailclient::tool {

// The messages of an mbox: split at "From " lines that start the file or
// follow an empty line; the "From " line itself is dropped and one ">" is
// taken off quoted ">From " lines (as mboxrd writes them).
std::vector<std::string> splitMbox(std::string_view text);

// A message file's bytes without a leading "From " envelope line.
std::string_view withoutEnvelopeLine(std::string_view bytes);

// True when the bytes begin like a message: an envelope line or a header field.
bool looksLikeMessage(std::string_view bytes);

}  // namespace mailclient::tool
