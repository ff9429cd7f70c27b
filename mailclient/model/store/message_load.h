// Reading a message file to parse it, whatever its size.
#pragma once

#include "mailclient/model/store/mime_message.h"

#include <cstdint>
#include <filesystem>

namespace mailclient::store {

// Mail files up to this size are read whole and parsed from memory, the
// quickest way for ordinary mail (its bytes are then held about twice).
// Larger ones are parsed from the file itself (MimeMessage::parseFile), so
// that a mail of any size costs little more memory than its structure.
inline constexpr std::uintmax_t kParsedInMemoryUpTo = std::uintmax_t(4) << 20;

// The message in the file at `path`; for a file whose header never ends,
// its header alone, with `cut` set (as maildir::readMessage reads it).
MimeMessage loadMessage(const std::filesystem::path& path, bool* cut = nullptr);

}  // namespace mailclient::store
