// Small helpers on zero-terminated 8-bit text, shared by the header parser
// and the IMAP server.
#pragma once

#include <cstdio>

namespace pelorin {

// Copies the line that starts at offset (up to and including the next LF,
// every CR and LF left out) into destination and terminates it. Returns the
// offset after the line; a last line without LF ends at sourceLength.
// -1 when offset is at or beyond sourceLength - 1, when destinationSize is
// below 1, or when the line does not fit in destinationSize - 1 bytes.
int ReadLineFromBuffer(char* destination, int destinationSize, const char* source, int offset,
                       int sourceLength);

// Reads the line that starts at offset in the open file as fgets does (at
// most destinationSize - 1 bytes, up to and including LF). In a line of two
// or more bytes a last CR or LF is removed, and the line is cut before its
// second-to-last byte when that is CR or LF. Returns the file position after
// the read; -1 when offset is at or beyond fileLength - 1 or nothing was read.
int ReadLineFromFile(char* destination, int destinationSize, std::FILE* file, int offset,
                     int fileLength);

// A to Z become a to z in place; every other byte stays.
void LowerAscii(char* text);

// How many bytes of text equal byte.
int CountChar(const char* text, char byte);

// Copies source with a backslash before every double quote. destination
// must hold twice the source length plus one.
void EscapeQuotes(const char* source, char* destination);

// Copies min(count, destinationSize - 1) bytes and terminates destination.
void CopyCounted(char* destination, const char* source, int count, int destinationSize);

// Copies source, at most destinationSize - 1 bytes, and terminates destination.
void CopyString(char* destination, const char* source, int destinationSize);

}  // namespace pelorin
