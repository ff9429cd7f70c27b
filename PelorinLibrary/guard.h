// How the guarded exports are entered: the whole body runs inside a guard
// that turns any C++ exception into the result 0. There are no structured
// exceptions here, so the bodies check their pointers and handles themselves.
#pragma once

#include <exception>
#include <utility>

namespace pelorin {

template <typename Body>
auto guarded(Body&& body) noexcept -> decltype(body()) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return 0;
    }
}

}  // namespace pelorin
