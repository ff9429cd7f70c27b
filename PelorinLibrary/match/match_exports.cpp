// The matching exports: CompareData and RegularExpression.
#include <cstring>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/guard.h"
#include "PelorinLibrary/match/letter_case.h"
#include "PelorinLibrary/match/shared_regexp.h"

namespace {

enum CompareMode : int32_t { kContains = 1, kEquals = 2, kIsEmpty = 3, kRegularExpression = 4 };

}  // namespace

// Mode 1 lowers both texts in place, in the caller's buffers; header checks
// rely on it.
int32_t CompareData(char* text, char* pattern, int32_t mode) {
    return pelorin::guarded([&]() -> int32_t {
        using namespace pelorin::match;
        if (text == nullptr || pattern == nullptr) return 0;
        if (*pattern == 0 && mode != kIsEmpty) return 0;
        switch (mode) {
            case kContains:
                lowerLettersInPlace(text);
                lowerLettersInPlace(pattern);
                return std::strstr(text, pattern) != nullptr ? 1 : 0;
            case kEquals:
                return equalIgnoringLetterCase(text, pattern) ? 1 : 0;
            case kIsEmpty:
                return *text == 0 ? 1 : 0;
            case kRegularExpression:
                // A leading * can never compile; it is refused without trying.
                if (*pattern == '*') return 0;
                return sharedSearch(text, pattern) ? 1 : 0;
            default:
                return 0;
        }
    });
}

int32_t RegularExpression(const char* text, const char* pattern) {
    return pelorin::guarded([&]() -> int32_t {
        if (text == nullptr || pattern == nullptr) return 0;
        return pelorin::match::sharedSearch(text, pattern) ? 1 : 0;
    });
}
