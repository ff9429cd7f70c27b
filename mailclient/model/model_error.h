// Failing members of the object model throw vb::Error, as a late-bound call
// raises a run-time error; these helpers give the numbers the client uses.
#pragma once

#include "platform/vb/vb.h"

#include <QString>
#include <functional>

namespace mailclient::model {

// "Object doesn't support this property or method".
inline constexpr int32_t kNotSupported = 438;
// The client's generic failure of an operation (DISP_E_EXCEPTION).
inline constexpr int32_t kOperationFailed = static_cast<int32_t>(0x80020009);
// An object could not be found (MAPI_E_NOT_FOUND).
inline constexpr int32_t kNotFound = static_cast<int32_t>(0x8004010F);
// "Array index out of bounds".
inline constexpr int32_t kIndexOutOfBounds = static_cast<int32_t>(0x8002000B);

[[noreturn]] void raise(int32_t number, const QString& description);
[[noreturn]] void raiseNotSupported(const char* member);
[[noreturn]] void raiseOutOfBounds(int index, int count);

// Runs a store call and turns its StoreError into vb::Error.
void translateStoreErrors(const std::function<void()>& call);
template <typename F>
auto fromStore(F&& call) -> decltype(call()) {
    if constexpr (std::is_void_v<decltype(call())>) {
        translateStoreErrors(call);
    } else {
        std::optional<decltype(call())> result;
        translateStoreErrors([&] { result.emplace(call()); });
        return std::move(*result);
    }
}

}  // namespace mailclient::model
