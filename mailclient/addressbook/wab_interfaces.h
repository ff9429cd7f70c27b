// The address book's published interfaces, as the native mail-services
// library calls them: the entry WABOpen, the address book (IAddrBook), the
// address-book object with its buffer functions (IWABObject), the personal
// container (IABContainer), its contents table (IMAPITable) and the entries
// it holds (IMailUser, IDistList).
//
// Every object is reference-counted and handed out with one reference that
// the receiver gives back with Release. Every buffer handed out (row sets,
// property arrays, entry identifiers) comes from IWABObject::AllocateBuffer
// and is freed with IWABObject::FreeBuffer, which also frees everything
// allocated onto it with AllocateMore. Texts are 8-bit in the system code
// page (949).
#pragma once

#include <cstdint>

#include "platform/core/unknown.h"

namespace wab {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using BYTE = std::uint8_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT MAPI_E_NOT_ENOUGH_MEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010F);
inline constexpr HRESULT MAPI_E_UNKNOWN_ENTRYID = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT MAPI_E_INVALID_BOOKMARK = static_cast<HRESULT>(0x80040405);
inline constexpr HRESULT MAPI_E_NO_ACCESS = static_cast<HRESULT>(0x80070005);

inline constexpr bool Succeeded(HRESULT result) {
    return result >= 0;
}

// Property tags: the identifier in the high 16 bits, the type in the low 16.
inline constexpr ULONG PT_LONG = 0x0003, PT_ERROR = 0x000A, PT_STRING8 = 0x001E, PT_BINARY = 0x0102;
inline constexpr ULONG PropType(ULONG tag) {
    return tag & 0xFFFF;
}
inline constexpr ULONG PropId(ULONG tag) {
    return tag >> 16;
}
inline constexpr ULONG ChangePropType(ULONG tag, ULONG type) {
    return (tag & 0xFFFF0000) | type;
}

inline constexpr ULONG PR_DISPLAY_NAME = 0x3001001E;
inline constexpr ULONG PR_ADDRTYPE = 0x3002001E;
inline constexpr ULONG PR_EMAIL_ADDRESS = 0x3003001E;
inline constexpr ULONG PR_ENTRYID = 0x0FFF0102;
inline constexpr ULONG PR_OBJECT_TYPE = 0x0FFE0003;

// Object types (PR_OBJECT_TYPE).
inline constexpr LONG MAPI_ABCONT = 4, MAPI_MAILUSER = 6, MAPI_DISTLIST = 8;

// Table bookmarks for IMAPITable::SeekRow.
using BOOKMARK = ULONG;
inline constexpr BOOKMARK BOOKMARK_BEGINNING = 0, BOOKMARK_CURRENT = 1, BOOKMARK_END = 2;

struct SBinary {
    ULONG cb;
    BYTE* lpb;
};

// An entry identifier is an opaque run of bytes; only its address and length
// are passed around.
struct ENTRYID {
    BYTE abFlags[4];
    BYTE ab[1];
};

union PropValueData {
    LONG l;
    char* lpszA;
    SBinary bin;
    HRESULT err;
};

// A property that an object lacks is handed out with type PT_ERROR and the
// error MAPI_E_NOT_FOUND in `Value.err`.
struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    PropValueData Value;
};

struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    SPropValue* lpProps;  // its own buffer, freed on its own
};

// The rows live in the same buffer as the set.
struct SRowSet {
    ULONG cRows;
    SRow* aRow;
};

// A list of tags; the tags follow the count in the same block.
struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};

// A tag list of a fixed size, passed where an SPropTagArray is expected.
template <ULONG N>
struct SizedPropTagArray {
    ULONG cValues = N;
    ULONG aulPropTag[N];
    const SPropTagArray* get() const { return reinterpret_cast<const SPropTagArray*>(this); }
};

struct IMAPIProp : IUnknown {
    // All properties when `tags` is null. The array is one buffer to free.
    virtual HRESULT GetProps(const SPropTagArray* tags, ULONG flags, ULONG* count,
                             SPropValue** props) = 0;

protected:
    ~IMAPIProp() = default;
};

struct IMailUser : IMAPIProp {
protected:
    ~IMailUser() = default;
};

struct IDistList : IMAPIProp {
protected:
    ~IDistList() = default;
};

struct IMAPITable : IUnknown {
    virtual HRESULT SetColumns(const SPropTagArray* columns, ULONG flags) = 0;
    // Moves `rowCount` rows from the bookmark (negative: backwards);
    // `rowsSought` (may be null) receives how many rows it moved.
    virtual HRESULT SeekRow(BOOKMARK origin, LONG rowCount, LONG* rowsSought) = 0;
    // Up to `rowCount` rows from the cursor on; an empty set at the end.
    virtual HRESULT QueryRows(LONG rowCount, ULONG flags, SRowSet** rows) = 0;

protected:
    ~IMAPITable() = default;
};

struct IABContainer : IMAPIProp {
    virtual HRESULT GetContentsTable(ULONG flags, IMAPITable** table) = 0;

protected:
    ~IABContainer() = default;
};

struct IAddrBook : IUnknown {
    // The personal container's entry identifier, a buffer to free.
    virtual HRESULT GetPAB(ULONG* entryIdSize, ENTRYID** entryId) = 0;
    // Opens the container or entry named by the identifier; `interfaceId`
    // null asks for the object's own interface.
    virtual HRESULT OpenEntry(ULONG entryIdSize, const ENTRYID* entryId, const void* interfaceId,
                              ULONG flags, ULONG* objectType, IUnknown** object) = 0;

protected:
    ~IAddrBook() = default;
};

struct IWABObject : IUnknown {
    virtual HRESULT AllocateBuffer(ULONG size, void** buffer) = 0;
    // Allocates a block that is freed together with `parent`.
    virtual HRESULT AllocateMore(ULONG size, void* parent, void** buffer) = 0;
    virtual ULONG FreeBuffer(void* buffer) = 0;

protected:
    ~IWABObject() = default;
};

// The parameter block of WABOpen. An empty or null file name opens the
// user's own address book.
struct WAB_PARAM {
    ULONG cbSize;
    void* hwnd;
    const char* szFileName;
    ULONG ulFlags;
};

// The library's one entry, found by name.
using WABOpenFunction = HRESULT (*)(IAddrBook** addrBook, IWABObject** wabObject, WAB_PARAM* params,
                                    ULONG reserved);
inline constexpr const char* kWabOpenName = "WABOpen";

// The file name our address-book library is installed under.
inline constexpr const char* kDefaultLibraryName = "libpelorin-wab.so";

}  // namespace wab

extern "C" wab::HRESULT WABOpen(wab::IAddrBook** addrBook, wab::IWABObject** wabObject,
                                wab::WAB_PARAM* params, wab::ULONG reserved);
