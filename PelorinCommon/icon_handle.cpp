/*
 * Maps icons to integer handles in one process-wide table, guarded by one mutex. Handles are
 * counted up from 1 and a destroyed handle's number is not reissued, so 0 never names an icon.
 */
#include "PelorinCommon/icon_handle.h"

#include <map>
#include <mutex>

namespace pelorin {
namespace {

std::mutex mutex;
std::map<int32_t, QIcon>& icons() {
    static std::map<int32_t, QIcon> table;
    return table;
}
int32_t lastHandle = 0;

}  // namespace

int32_t CreateIconHandle(const QIcon& icon) {
    std::lock_guard lock(mutex);
    icons()[++lastHandle] = icon;
    return lastHandle;
}

QIcon IconFromHandle(int32_t handle) {
    std::lock_guard lock(mutex);
    const auto it = icons().find(handle);
    // Returns the icon by value, so the caller's copy stays usable after DestroyIconHandle.
    return it == icons().end() ? QIcon() : it->second;
}

void DestroyIconHandle(int32_t handle) {
    std::lock_guard lock(mutex);
    // Erasing an unknown handle, or 0, leaves the table unchanged.
    icons().erase(handle);
}

}  // namespace pelorin
