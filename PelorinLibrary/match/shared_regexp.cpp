#include "PelorinLibrary/match/shared_regexp.h"

namespace pelorin::match {
namespace {
// Constructed when the library is loaded, like the other process-wide objects.
RegExp theRegExp;
}  // namespace

RegExp& sharedRegExp() {
    return theRegExp;
}

bool sharedSearch(const char* text, const char* pattern) {
    RegExp& re = sharedRegExp();
    if (!re.Compile(pattern)) return false;
    return re.Search(text) >= 0;
}

}  // namespace pelorin::match
