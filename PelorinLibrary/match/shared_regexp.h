// The compiled patterns shared by the matching exports. Callers pass the
// pattern text on every call, so compiled patterns are kept in a bounded
// cache (least recently used goes first) instead of being compiled again
// for each text. A lock guards the cache and the search, since a compiled
// pattern keeps its last match and cannot search two texts at once.
#pragma once

namespace pelorin::match {

// Searches `text` for `pattern`: true when the pattern occurs. A refused
// pattern matches nothing.
bool sharedSearch(const char* text, const char* pattern);

}  // namespace pelorin::match
