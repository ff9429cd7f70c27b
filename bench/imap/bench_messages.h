// The messages both servers of the IMAP benchmark serve: the first corpus
// messages (sorted by path, so every run uses the same ones), as an IMAP
// server keeps them: no mbox "From " line, CR LF line ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace imap_bench {

// Empty when the corpus has not been fetched (build/corpus under
// PELORIN_SOURCE_DIR, or under the current directory).
std::vector<std::string> BenchMessages(std::size_t count);

}  // namespace imap_bench
