/*
 * Turns index entries into fixed-width bytes and back: six-digit numbers, and 23-byte records
 * joining a number, a NUL-padded name and the flag byte. A record shorter than 23 bytes parses to
 * a default entry.
 */
#include "PelorinLibrary/imap/mail_index_format.h"

#include <cstdio>

namespace pelorin {

std::string FormatIndexNumber(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%06ld", value);
    // A counter beyond six digits would shift every record: keep the field.
    return std::string(text).substr(0, kIndexHeaderSize);
}

long ParseIndexNumber(std::string_view digits) {
    long value = 0;
    for (std::size_t i = 0; i < digits.size() && i < kIndexHeaderSize; ++i) {
        // Stops at the first non-digit, so "12ab34" gives 12 and "abc" gives 0.
        if (digits[i] < '0' || digits[i] > '9') break;
        value = value * 10 + (digits[i] - '0');
    }
    return value;
}

std::string FormatIndexRecord(const MessageEntry& entry) {
    std::string record = FormatIndexNumber(entry.uid);
    std::string name = entry.fileName.substr(0, kIndexNameSize);
    name.resize(kIndexNameSize, '\0');
    record += name;
    record += static_cast<char>(entry.flags.ToByte());
    return record;
}

MessageEntry ParseIndexRecord(std::string_view record) {
    MessageEntry entry;
    if (record.size() < kIndexRecordSize) return entry;
    entry.uid = static_cast<int32_t>(ParseIndexNumber(record.substr(0, kIndexHeaderSize)));
    std::string_view name = record.substr(kIndexHeaderSize, kIndexNameSize);
    // A name using all 16 bytes has no NUL: find gives npos and the whole field is kept.
    entry.fileName.assign(name.substr(0, name.find('\0')));
    entry.flags = MessageFlags::FromByte(static_cast<uint8_t>(record[kIndexRecordSize - 1]));
    return entry;
}

std::string ErasedIndexRecord() {
    return std::string(kIndexRecordSize, '0');
}

}  // namespace pelorin
