/*
 * Holds header records in a fixed array of unique_ptr slots inside one function-local static
 * table; a handle is simply the slot index, from 1 to 499.
 */
#include "PelorinLibrary/header/header_table.h"

namespace pelorin {

HeaderTable& HeaderTable::Instance() {
    // Destroyed when the library is unloaded, releasing what the host left open.
    static HeaderTable table;
    return table;
}

int32_t HeaderTable::Add(std::unique_ptr<HeaderInfo> record) {
    // Scanning from 1 reuses the lowest freed slot, so a released handle can come back for a new
    // record.
    for (int32_t slot = 1; slot < kSlots; ++slot) {
        if (!slots_[slot]) {
            slots_[slot] = std::move(record);
            return slot;
        }
    }
    return -1;
}

HeaderInfo* HeaderTable::Find(int32_t handle) const {
    if (handle < 1 || handle >= kSlots) return nullptr;
    return slots_[handle].get();
}

void HeaderTable::Release(int32_t handle) {
    if (handle < 1 || handle >= kSlots) return;
    slots_[handle].reset();
}

void HeaderTable::ReleaseAll() {
    for (auto& slot : slots_) slot.reset();
}

}  // namespace pelorin
