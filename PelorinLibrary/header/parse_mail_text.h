// Filling a HeaderInfo from the header section of a mail.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "PelorinLibrary/header/header_info.h"

namespace pelorin {

// Reads header lines from `start` up to the empty line that ends the header
// section (never at or beyond `end`) and files them into `record`. Returns
// the offset after the empty line (where the body begins), or -1 when the
// input ran out first (or start equals end). Continuation lines are joined
// to their header without a separator; lines without a colon in their first
// 91 bytes are skipped; a value is cut to 2047 bytes after unfolding. A
// section that has not ended within platform::kMailHeaderLimit bytes gives
// its whole lines within the limit and -1, nothing after them read.
int64_t ParseMailText(std::FILE* file, int64_t start, int64_t end, HeaderInfo& record);
int64_t ParseMailText(std::string_view buffer, int64_t start, int64_t end, HeaderInfo& record);

}  // namespace pelorin
