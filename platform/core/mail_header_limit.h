// How much of a mail file is read as its header block. A header that has not
// ended by then belongs to a damaged (or hostile) file: a sparse file of many
// gigabytes without an empty line would otherwise be read whole. 4 MiB is
// what the filter reads of a mail's body text too (a plain and an HTML part
// of 4 MiB each), and four times what the most generous of the common mail
// transfer agents accepts as a whole header section (1 MiB; others refuse
// far less), so no header that a mail server delivers is cut.
#pragma once

#include <cstddef>

namespace platform {

inline constexpr std::size_t kMailHeaderLimit = std::size_t(4) << 20;

}  // namespace platform
