// The tree of MIME parts of one mail.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PelorinLibrary/header/header_info.h"

namespace pelorin {

struct MimePart {
    bool isMultipart = false;
    HeaderInfo header;
    // A leaf's body, or a container's preamble; empty when bodies aren't kept.
    std::string body;
    // Declared last so that a part's children are destroyed before the rest of it.
    std::vector<std::unique_ptr<MimePart>> children;
};

// Containers nested deeper than this are kept without their children, so
// that a hostile mail cannot exhaust the stack.
inline constexpr int kMaxMimeDepth = 32;

// Builds the part tree of the mail in bytes [0, end) of the file; null when
// no file is given. With `keepBodies` off the root keeps no body; its
// children always keep theirs.
std::unique_ptr<MimePart> FindBodyPart(std::FILE* file, int64_t end, bool keepBodies);
// The same over a mail in memory.
std::unique_ptr<MimePart> FindBodyPart(std::string_view mail, bool keepBodies);

}  // namespace pelorin
