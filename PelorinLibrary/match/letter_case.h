// Case folding of the letters A to Z in 8-bit text in the system code page.
// Bytes of double-byte characters are not letters: a trail byte in the range
// of A to Z is part of a Korean character and is never changed.
#pragma once

namespace pelorin::match {

// Lowers the letters A to Z of `text` in place.
void lowerLettersInPlace(char* text);

// True when a and b are equal, ignoring the case of the letters A to Z.
bool equalIgnoringLetterCase(const char* a, const char* b);

}  // namespace pelorin::match
