/*
 * Folds the letters A to Z in code-page text one character at a time, using dbcs::charLength so
 * that double-byte characters, trail bytes included, pass unchanged.
 */
#include "PelorinLibrary/match/letter_case.h"

#include "PelorinLibrary/match/dbcs.h"

namespace pelorin::match {
namespace {
char lowerLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

void lowerLettersInPlace(char* text) {
    for (size_t len; (len = dbcs::charLength(text)) != 0; text += len) {
        if (len == 1) *text = lowerLetter(*text);
    }
}

bool equalIgnoringLetterCase(const char* a, const char* b) {
    for (;;) {
        const size_t len = dbcs::charLength(a);
        // Lengths that differ mean one string ended first or a double-byte character meets a
        // single byte, so the strings differ.
        if (len != dbcs::charLength(b)) return false;
        if (len == 0) return true;
        if (len == 1) {
            if (lowerLetter(*a) != lowerLetter(*b)) return false;
        } else if (a[0] != b[0] || a[1] != b[1]) {
            return false;
        }
        a += len;
        b += len;
    }
}

}  // namespace pelorin::match
