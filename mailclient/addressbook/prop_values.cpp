/*
 * Turns an entry or the container into a list of tagged values and copies a requested subset into
 * one caller-owned allocation. entryProps and containerProps build the lists; handOutProps picks
 * props by tag and lays out an SPropValue array; copyInto places strings and bytes in blocks
 * chained to that array with allocateMore, so freeing the array frees them too.
 */
#include "mailclient/addressbook/prop_values.h"

#include <cstring>

#include "mailclient/addressbook/wab_buffers.h"

namespace wab {
namespace {

HRESULT copyInto(const Prop& prop, void* root, SPropValue& out) {
    out.ulPropTag = prop.tag;
    if (auto* l = std::get_if<LONG>(&prop.data)) {
        out.Value.l = *l;
        return S_OK;
    }
    // A value that is neither a LONG nor a string is taken as bytes.
    if (auto* text = std::get_if<std::string>(&prop.data)) {
        void* block = nullptr;
        // The size includes the terminating NUL, so the copy is a C string.
        HRESULT hr = buffers::allocateMore(static_cast<ULONG>(text->size() + 1), root, &block);
        if (!Succeeded(hr)) return hr;
        std::memcpy(block, text->c_str(), text->size() + 1);
        out.Value.lpszA = static_cast<char*>(block);
        return S_OK;
    }
    const auto& bytes = std::get<std::vector<BYTE>>(prop.data);
    void* block = nullptr;
    HRESULT hr = buffers::allocateMore(static_cast<ULONG>(bytes.size()), root, &block);
    if (!Succeeded(hr)) return hr;
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    out.Value.bin = {static_cast<ULONG>(bytes.size()), static_cast<BYTE*>(block)};
    return S_OK;
}

const Prop* findProp(const std::vector<Prop>& props, ULONG tag) {
    for (const Prop& p : props)
        if (PropId(p.tag) == PropId(tag) && (PropType(tag) == 0 || p.tag == tag)) return &p;
    return nullptr;
}

}  // namespace

std::vector<Prop> entryProps(const BookEntry& entry) {
    std::vector<Prop> props = {{PR_DISPLAY_NAME, entry.displayName}};
    // An entry without an address gets neither an address type nor an address, so asking for them
    // yields not-found values.
    if (entry.email) {
        props.push_back({PR_ADDRTYPE, std::string("SMTP")});
        props.push_back({PR_EMAIL_ADDRESS, *entry.email});
    }
    props.push_back({PR_ENTRYID, entry.entryId});
    props.push_back({PR_OBJECT_TYPE, entry.objectType});
    return props;
}

std::vector<Prop> containerProps(const AddressBookData& book) {
    return {{PR_DISPLAY_NAME, std::string("Contacts")},
            {PR_ENTRYID, book.containerId},
            {PR_OBJECT_TYPE, MAPI_ABCONT}};
}

HRESULT handOutProps(const std::vector<Prop>& props, const SPropTagArray* tags, ULONG* count,
                     SPropValue** values) {
    if (!count || !values) return E_INVALIDARG;
    *count = 0;
    *values = nullptr;
    std::vector<const Prop*> chosen;
    if (!tags) {
        for (const Prop& p : props) chosen.push_back(&p);
    } else {
        for (ULONG i = 0; i < tags->cValues; ++i)
            chosen.push_back(findProp(props, tags->aulPropTag[i]));
    }
    void* root = nullptr;
    // At least one SPropValue is allocated, so an empty tag list still returns a block, with count
    // 0.
    HRESULT hr = buffers::allocateBuffer(
        static_cast<ULONG>(sizeof(SPropValue) * (chosen.empty() ? 1 : chosen.size())), &root);
    if (!Succeeded(hr)) return hr;
    auto* array = static_cast<SPropValue*>(root);
    bool anyMissing = false;
    for (size_t i = 0; i < chosen.size(); ++i) {
        // With a null tag list nothing is missing, since every prop was chosen.
        if (!chosen[i]) {
            anyMissing = true;
            // A missing prop keeps its slot with its tag's type set to PT_ERROR, and the call
            // returns MAPI_W_ERRORS_RETURNED instead of failing.
            array[i].ulPropTag = ChangePropType(tags->aulPropTag[i], PT_ERROR);
            array[i].Value.err = MAPI_E_NOT_FOUND;
            continue;
        }
        hr = copyInto(*chosen[i], root, array[i]);
        if (!Succeeded(hr)) {
            // Blocks from allocateMore are tied to root, so only root is freed.
            buffers::freeBuffer(root);
            return hr;
        }
    }
    *count = static_cast<ULONG>(chosen.size());
    *values = array;
    return anyMissing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

}  // namespace wab
