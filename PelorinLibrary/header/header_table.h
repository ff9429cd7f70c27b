// The process-wide table of header records handed out to the host by handle.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "PelorinLibrary/header/header_info.h"

namespace pelorin {

class HeaderTable {
public:
    static constexpr int kSlots = 500;  // slot 0 is never handed out

    static HeaderTable& Instance();

    // Stores the record in the lowest empty slot from 1; -1 when all are taken.
    int32_t Add(std::unique_ptr<HeaderInfo> record);
    // The record of a handle; null for 0, out of range or an empty slot.
    HeaderInfo* Find(int32_t handle) const;
    void Release(int32_t handle);
    // Destroys every open record (the library is being unloaded).
    void ReleaseAll();

    ~HeaderTable() { ReleaseAll(); }

private:
    HeaderTable() = default;
    std::array<std::unique_ptr<HeaderInfo>, kSlots> slots_;
};

}  // namespace pelorin
