// EntryIDs: upper-case hexadecimal texts that name a folder or a message for
// as long as it exists, also across moves and restarts.
#pragma once

#include <string>

namespace mailclient::store {

// Longest EntryID the rule records and the mail-access library accept.
inline constexpr std::size_t kMaxEntryIdLength = 96;

// A new random EntryID: "00000000" followed by 40 random hex digits (48 in all).
std::string newEntryId();

// True for a text that could be an EntryID (non-empty upper-case hex, not too long).
bool looksLikeEntryId(const std::string& text);

}  // namespace mailclient::store
