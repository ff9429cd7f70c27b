/*
 * Converts a message's six flags to and from the index record's flag byte, one bit each; FromByte
 * ignores the byte's two unused high bits, so ToByte(FromByte(b)) always clears them.
 */
#include "PelorinLibrary/imap/message_entry.h"

namespace pelorin {

uint8_t MessageFlags::ToByte() const {
    return static_cast<uint8_t>((seen ? kFlagSeen : 0) | (answered ? kFlagAnswered : 0) |
                                (flagged ? kFlagFlagged : 0) | (deleted ? kFlagDeleted : 0) |
                                (draft ? kFlagDraft : 0) | (recent ? kFlagRecent : 0));
}

MessageFlags MessageFlags::FromByte(uint8_t byte) {
    MessageFlags flags;
    flags.seen = byte & kFlagSeen;
    flags.answered = byte & kFlagAnswered;
    flags.flagged = byte & kFlagFlagged;
    flags.deleted = byte & kFlagDeleted;
    flags.draft = byte & kFlagDraft;
    flags.recent = byte & kFlagRecent;
    return flags;
}

}  // namespace pelorin
