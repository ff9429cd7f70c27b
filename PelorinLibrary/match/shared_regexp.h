// The compiled patterns shared by the matching exports. Callers pass the
// pattern text on every call, so compiled patterns are kept in a bounded
// cache (least recently used goes first) instead of being compiled again
// for each text. A lock guards that cache; each thread also keeps the
// patterns it used last in a small cache of its own, looked up without the
// lock, and searches with search storage of its own, so compiled patterns
// are only read.
#pragma once

namespace pelorin::match {

// Searches `text` for `pattern`: true when the pattern occurs. A refused
// pattern matches nothing.
bool sharedSearch(const char* text, const char* pattern);

}  // namespace pelorin::match
