// The one regular-expression object shared by the matching exports. It has no
// lock: the exports are called from one thread at a time.
#pragma once

#include "PelorinLibrary/match/regexp.h"

namespace pelorin::match {

RegExp& sharedRegExp();

// Compiles `pattern` into the shared object and searches `text`: true when
// the pattern occurs. A refused pattern matches nothing.
bool sharedSearch(const char* text, const char* pattern);

}  // namespace pelorin::match
