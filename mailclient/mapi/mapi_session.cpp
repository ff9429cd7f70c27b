#include "mailclient/mapi/mapi_session.h"

#include "mailclient/mapi/profile_location.h"
#include "mailclient/model/store/entry_id.h"
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/profile.h"
#include "mailclient/model/store/vcard.h"
#include "platform/core/mail_header_limit.h"

#include <strings.h>

#include <limits>

namespace mailclient::mapi {
namespace {

bool looksLikeVCard(std::string_view bytes) {
    std::size_t start = bytes.find_first_not_of(" \t\r\n");
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") start = bytes.find_first_not_of(" \t\r\n", 3);
    return start != std::string_view::npos && bytes.size() - start >= 11 &&
           strncasecmp(bytes.data() + start, "BEGIN:VCARD", 11) == 0;
}

// Header lines ended by an empty line, the first of them a field ("Name:"):
// not a vCard, not a file that starts with an empty line.
bool isHeaderBlock(std::string_view head) {
    if (head.size() < 2 || head.back() != '\n') return false;
    if (!(head.substr(head.size() - 2) == "\n\n" ||
          (head.size() >= 3 && head.substr(head.size() - 3) == "\n\r\n")))
        return false;
    std::size_t colon = head.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (char c : head.substr(0, colon))
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127)
            return false;
    return !looksLikeVCard(head);
}

}  // namespace

MapiSession& MapiSession::instance() {
    static MapiSession session;
    return session;
}

bool MapiSession::logon() {
    if (profile_) return true;
    std::filesystem::path dir = profileDirectory();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return false;
    profile_ = std::make_unique<store::Profile>(dir);
    return true;
}

void MapiSession::logoff() {
    items_.clear();
    profile_.reset();
}

int32_t MapiSession::refreshStores() {
    if (!logon()) return -1;
    return int32_t(profile_->stores().size());
}

int32_t MapiSession::open(const std::string& entryId) {
    if (!store::looksLikeEntryId(entryId) || !logon()) return -1;
    auto message = profile_->findMessage(entryId);
    if (!message) return -1;
    // The message was just found in its folder's directory: the folder's row
    // alone tells its type (read with the message's row when it was looked up).
    const std::optional<int> folderType = message->folderItemType
                                              ? message->folderItemType
                                              : profile_->folderItemType(message->folderId);
    const bool contactFolder = folderType == store::kContactItems;
    // A mail's texts and recipients all come from its header: the body is
    // not read. Files that don't start with a header block ended by an empty
    // line are parsed whole, but for one whose header never ends: its lines
    // up to the limit are all there is to read of it.
    if (!contactFolder) {
        bool cut = false;
        std::string head = store::maildir::readHeaderBlock(message->path, &cut);
        if (cut || isHeaderBlock(head)) return remember(OpenedItem::fromHeaderBlock(head));
    }
    // A contact card, or a mail whose header (all that is taken of it) has
    // ended within the bytes just read: neither is read past that limit.
    static_assert(store::kContactCardLimit >= platform::kMailHeaderLimit);
    std::string bytes = store::maildir::readFileStart(message->path, store::kContactCardLimit);
    bool contact = contactFolder || looksLikeVCard(bytes);
    return remember(contact ? OpenedItem::fromContact(store::parseVCard(bytes))
                            : OpenedItem::fromMail(store::MimeMessage::parse(bytes)));
}

int32_t MapiSession::remember(OpenedItem item) {
    // Numbers are never handed out twice, so a stale handle can't reach
    // another message; after two thousand million opens the library refuses.
    if (nextHandle_ == std::numeric_limits<int32_t>::max()) return -1;
    int32_t handle = nextHandle_++;
    items_.emplace(handle, std::move(item));
    return handle;
}

OpenedItem* MapiSession::find(int32_t handle) {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
}

bool MapiSession::release(int32_t handle) {
    return items_.erase(handle) > 0;
}

}  // namespace mailclient::mapi
