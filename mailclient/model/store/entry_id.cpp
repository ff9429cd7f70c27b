/*
 * Makes random EntryIDs and checks that a text is non-empty upper-case hex no longer than
 * kMaxEntryIdLength.
 */
#include "mailclient/model/store/entry_id.h"

#include <random>

namespace mailclient::store {

std::string newEntryId() {
    static thread_local std::random_device device;
    static const char digits[] = "0123456789ABCDEF";
    std::string id = "00000000";
    // Each digit is the low four bits of one random_device draw, so the id is always 8 + 40 = 48
    // characters.
    for (int i = 0; i < 40; ++i) id += digits[device() & 0xF];
    return id;
}

bool looksLikeEntryId(const std::string& text) {
    if (text.empty() || text.size() > kMaxEntryIdLength) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

}  // namespace mailclient::store
