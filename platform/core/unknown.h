// The counted-reference interface that hosts hand to the native library.
#pragma once

#include <cstdint>

struct IUnknown {
    virtual std::int32_t QueryInterface(const void* iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};
