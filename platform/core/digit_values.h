// Values of the digits of hexadecimal and base64 text, for the decoders of
// quoted-printable, encoded words and base64 (-1: not a digit).
#pragma once

namespace platform {

// 0 to 15 for 0-9, a-f and A-F.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 0 to 63 for the standard alphabet A-Z, a-z, 0-9, "+", "/".
constexpr int Base64DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace platform
