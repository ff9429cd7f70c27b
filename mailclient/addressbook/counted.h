// The reference count shared by every object the address book hands out.
#pragma once

#include <atomic>

#include "mailclient/addressbook/wab_interfaces.h"

namespace wab {

template <typename Interface>
class Counted : public Interface {
public:
    virtual ~Counted() = default;

    std::int32_t QueryInterface(const void* iid, void** object) override {
        if (!object) return E_INVALIDARG;
        // Only the object's own interface is offered.
        if (iid) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = this;
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<std::uint32_t> refs_{1};
};

}  // namespace wab
