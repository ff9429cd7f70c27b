// The library's state between calls: the logged-on profile, its stores and
// the table of open message handles.
#pragma once

#include "mailclient/mapi/opened_item.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace mailclient::store {
class Profile;
}

namespace mailclient::mapi {

class MapiSession {
public:
    // The one session of the loaded library.
    static MapiSession& instance();

    std::mutex& mutex() { return mutex_; }

    // Opens the profile unless one is open; false when it can't be opened.
    bool logon();
    // Closes the profile and frees every open handle.
    void logoff();
    // Re-reads the store list; their number, or -1 without a profile.
    int32_t refreshStores();

    // Opens a mail or contact by EntryID: a new handle, or -1.
    int32_t open(const std::string& entryId);
    // The item of a handle, or nullptr for a handle that is not open.
    OpenedItem* find(int32_t handle);
    bool release(int32_t handle);

private:
    // A new handle for the item, or -1 when none is left.
    int32_t remember(OpenedItem item);

    std::mutex mutex_;
    std::unique_ptr<store::Profile> profile_;
    std::map<int32_t, OpenedItem> items_;
    int32_t nextHandle_ = 1;
};

}  // namespace mailclient::mapi
