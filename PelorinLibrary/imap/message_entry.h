// One message of a loaded folder.
#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

// Bits of the index record's flag byte.
enum MessageFlagBit : uint8_t {
    kFlagRecent = 0x01,
    kFlagDraft = 0x02,
    kFlagDeleted = 0x04,
    kFlagFlagged = 0x08,
    kFlagAnswered = 0x10,
    kFlagSeen = 0x20,
};

struct MessageFlags {
    bool seen = false;
    bool answered = false;
    bool flagged = false;
    bool deleted = false;
    bool draft = false;
    bool recent = false;

    uint8_t ToByte() const;
    static MessageFlags FromByte(uint8_t byte);
};

struct MessageEntry {
    int32_t sequence = 0;  // 1-based position as of the last load or append
    int32_t uid = 0;
    std::string fileName;  // at most 19 characters
    MessageFlags flags;
};

}  // namespace pelorin
