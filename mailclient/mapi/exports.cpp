// The C exports: each locks the session, checks its arguments and turns any
// failure inside into the call's failure value.
#include "mailclient/mapi/cut_text.h"
#include "mailclient/mapi/mapi_session.h"
#include "pelorin_mapi.h"

#include <mutex>

namespace {

using mailclient::mapi::MapiSession;
using mailclient::mapi::OpenedItem;

// The session is taken and locked inside the try, so a failure there, as well as one in the body,
// also yields the failure value. The lock is held for the whole body, so no other export can
// change the session while one runs.
template <typename Result, typename Body>
Result guardedCall(Result failure, Body&& body) noexcept {
    try {
        MapiSession& session = MapiSession::instance();
        std::lock_guard lock(session.mutex());
        return body(session);
    } catch (...) {
        return failure;
    }
}

bool validType(int32_t type) {
    return type == MAPI_TO || type == MAPI_CC || type == MAPI_BCC;
}

}  // namespace

int16_t OutlookLogon(void) {
    // Success is -1, not 1, as the header promises.
    return guardedCall<int16_t>(0, [](MapiSession& s) { return int16_t(s.logon() ? -1 : 0); });
}

void OutlookLogoff(void) {
    // The body's int result only fits the template and is dropped.
    guardedCall<int>(0, [](MapiSession& s) {
        s.logoff();
        return 0;
    });
}

int32_t OpenMsgStoreList(void) {
    return guardedCall<int32_t>(-1, [](MapiSession& s) { return s.refreshStores(); });
}

int32_t GetMailMessage(const char* entryId) {
    // A null EntryID fails before the session is taken or locked.
    if (!entryId) return -1;
    return guardedCall<int32_t>(-1, [&](MapiSession& s) { return s.open(entryId); });
}

int32_t GetMailStringSize(int32_t handle, int32_t stringId) {
    return guardedCall<int32_t>(-1, [&](MapiSession& s) {
        OpenedItem* item = s.find(handle);
        const std::string* text = item ? item->text(stringId) : nullptr;
        // The size counts the terminating zero: a 5-byte text gives 6.
        return text ? int32_t(text->size() + 1) : int32_t(-1);
    });
}

int32_t GetMailStringData(int32_t handle, int32_t stringId, char* buffer, int32_t bufferSize) {
    return guardedCall<int32_t>(-1, [&](MapiSession& s) {
        OpenedItem* item = s.find(handle);
        const std::string* text = item ? item->text(stringId) : nullptr;
        // A null buffer or a size below 1 makes copyCut return -1 without writing.
        return text ? mailclient::mapi::copyCut(*text, buffer, bufferSize) : int32_t(-1);
    });
}

int32_t ReleaseMessage(int32_t handle) {
    return guardedCall<int32_t>(0, [&](MapiSession& s) { return s.release(handle) ? 1 : 0; });
}

int32_t OpenRecipients(int32_t handle) {
    return guardedCall<int32_t>(0, [&](MapiSession& s) {
        OpenedItem* item = s.find(handle);
        return item && !item->isContact() ? 1 : 0;
    });
}

int32_t GetRecipientsCount(int32_t handle, RecipientCount* counts) {
    if (!counts) return 0;
    return guardedCall<int32_t>(0, [&](MapiSession& s) {
        OpenedItem* item = s.find(handle);
        // A contact or an unknown handle returns 0 and leaves counts unwritten.
        if (!item || item->isContact()) return 0;
        counts->tocount = item->recipientCount(MAPI_TO);
        counts->cccount = item->recipientCount(MAPI_CC);
        counts->bcccount = item->recipientCount(MAPI_BCC);
        return 1;
    });
}

int32_t GotoFirstRecipients(int32_t handle) {
    return guardedCall<int32_t>(0, [&](MapiSession& s) {
        OpenedItem* item = s.find(handle);
        // Contacts are rewound too, since only the handle is checked.
        if (!item) return 0;
        item->rewindRecipients();
        return 1;
    });
}

int32_t GetNextRecipient(int32_t handle, int32_t type, char* email, int32_t* emailSize, char* name,
                         int32_t* nameSize) {
    // The arguments are checked before the walk is touched, so a bad type, pointer or size returns
    // 0 with the walk where it was.
    if (!validType(type) || !email || !emailSize || !name || !nameSize || *emailSize < 1 ||
        *nameSize < 1)
        return 0;
    return guardedCall<int32_t>(0, [&](MapiSession& s) {
        OpenedItem* item = s.find(handle);
        if (!item) return 0;
        // This moves the walk past the recipient. The sizes are then overwritten with the byte
        // counts, which copyCut can't make -1 here because both sizes were checked to be at least
        // 1.
        const auto* recipient = item->nextRecipient(type);
        if (!recipient) return 0;
        *emailSize = mailclient::mapi::copyCut(recipient->email, email, *emailSize);
        *nameSize = mailclient::mapi::copyCut(recipient->name, name, *nameSize);
        return 1;
    });
}
