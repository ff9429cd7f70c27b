// One mail or contact opened through the library: its texts by string id and
// its recipients, already in the system code page, and the recipient walk.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mailclient::store {
class MimeMessage;
struct Contact;
}  // namespace mailclient::store

namespace mailclient::mapi {

struct RecipientEntry {
    int32_t type;       // 1 To, 2 Cc, 3 Bcc
    std::string email;  // code page 949
    std::string name;   // code page 949
};

class OpenedItem {
public:
    static OpenedItem fromMail(const store::MimeMessage& message);
    // The same texts and recipients read straight from a header block, as
    // the store reads them from the parsed message.
    static OpenedItem fromHeaderBlock(std::string_view block);
    static OpenedItem fromContact(const store::Contact& contact);

    bool isContact() const { return contact_; }
    // The text of a string id, or nullptr when the item has no such text.
    const std::string* text(int32_t stringId) const;

    int32_t recipientCount(int32_t type) const;
    void rewindRecipients() { walk_.fill(0); }
    // The next recipient of the type after the walk's position, moving past
    // it; nullptr when there is none (the walk stays at the end).
    const RecipientEntry* nextRecipient(int32_t type);
    // The next recipient without moving.
    const RecipientEntry* peekRecipient(int32_t type) const;

private:
    bool contact_ = false;
    std::map<int32_t, std::string> texts_;
    std::vector<RecipientEntry> recipients_;
    std::array<std::size_t, 4> walk_{};  // per type: index to look from
};

// A header block in whatever bytes it arrived with, line by line in code page
// 949 (lines that are valid UTF-8 are converted; others are taken as 949).
std::string headerBlockToCp949(std::string_view block);

}  // namespace mailclient::mapi
