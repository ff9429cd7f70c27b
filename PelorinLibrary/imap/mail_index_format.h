// The byte layout of a folder's "mail.vsm": a 6-digit header holding the
// last UID handed out, then 23-byte records (6-digit UID, 16-byte file name,
// flag byte) in the folder's message order. No line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "PelorinLibrary/imap/message_entry.h"

namespace pelorin {

inline constexpr int kIndexHeaderSize = 6;
inline constexpr int kIndexRecordSize = 23;
inline constexpr int kIndexNameSize = 16;

// "%06ld" of the value.
std::string FormatIndexNumber(long value);
// The leading decimal digits of up to six bytes; 0 when there are none.
long ParseIndexNumber(std::string_view digits);

// The 23 bytes of an entry's record (the name padded with NULs or cut).
std::string FormatIndexRecord(const MessageEntry& entry);
// An entry from 23 record bytes (the name ends at its first NUL).
MessageEntry ParseIndexRecord(std::string_view record);

// The record that marks an erased message: 23 "0" characters.
std::string ErasedIndexRecord();

}  // namespace pelorin
