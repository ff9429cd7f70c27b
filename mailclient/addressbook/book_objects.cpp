/*
 * Implements the objects handed out for an opened address book, all sharing one AddressBookData.
 * AddrBook is the way in: GetPAB gives the container's identifier, and OpenEntry turns an
 * identifier into a Container, a mail user or a distribution list. A Container hands out a
 * ContentsTable, which keeps a row cursor and a column list and builds rows through entryProps and
 * handOutProps. Returned memory comes from the buffers allocator, which the caller frees with
 * FreeBuffer.
 */
#include "mailclient/addressbook/book_objects.h"

#include <algorithm>
#include <cstring>

#include "mailclient/addressbook/prop_values.h"
#include "mailclient/addressbook/wab_buffers.h"

namespace wab {

// The flags are ignored; the props are rebuilt from the entry on each call.
template <typename Interface>
HRESULT EntryObject<Interface>::GetProps(const SPropTagArray* tags, ULONG, ULONG* count,
                                         SPropValue** props) {
    return handOutProps(entryProps(entry_), tags, count, props);
}

// The member is defined only in this file, so both interfaces are instantiated here.
template class EntryObject<IMailUser>;
template class EntryObject<IDistList>;

// The columns a table shows before SetColumns.
ContentsTable::ContentsTable(BookRef book)
    : book_(std::move(book)), columns_{PR_DISPLAY_NAME, PR_ENTRYID, PR_OBJECT_TYPE} {}

HRESULT ContentsTable::SetColumns(const SPropTagArray* columns, ULONG) {
    // A null or empty list is refused, so a table always keeps at least one column.
    if (!columns || columns->cValues == 0) return E_INVALIDARG;
    columns_.assign(columns->aulPropTag, columns->aulPropTag + columns->cValues);
    return S_OK;
}

HRESULT ContentsTable::SeekRow(BOOKMARK origin, LONG rowCount, LONG* rowsSought) {
    const auto size = static_cast<std::int64_t>(book_->entries.size());
    std::int64_t base = 0;
    switch (origin) {
        case BOOKMARK_BEGINNING:
            base = 0;
            break;
        case BOOKMARK_CURRENT:
            base = static_cast<std::int64_t>(cursor_);
            break;
        case BOOKMARK_END:
            base = size;
            break;
        default:
            return MAPI_E_INVALID_BOOKMARK;
    }
    // The target is clamped to the table, so rowsSought reports the rows actually moved: in a
    // 5-entry book a count of 8 from the beginning stops at 5 and reports 5, and a count of -2
    // from the end lands on 3 and reports -2.
    std::int64_t target = std::clamp<std::int64_t>(base + rowCount, 0, size);
    cursor_ = static_cast<size_t>(target);
    if (rowsSought) *rowsSought = static_cast<LONG>(target - base);
    return S_OK;
}

HRESULT ContentsTable::QueryRows(LONG rowCount, ULONG, SRowSet** rows) {
    if (!rows || rowCount <= 0) return E_INVALIDARG;
    *rows = nullptr;
    // At most the rows left after the cursor are read; at the end n is 0 and an empty set is still
    // returned with S_OK.
    const size_t n = std::min(static_cast<size_t>(rowCount), book_->entries.size() - cursor_);
    void* block = nullptr;
    HRESULT hr =
        buffers::allocateBuffer(static_cast<ULONG>(sizeof(SRowSet) + n * sizeof(SRow)), &block);
    if (!Succeeded(hr)) return hr;
    auto* set = static_cast<SRowSet*>(block);
    set->cRows = 0;
    set->aRow = reinterpret_cast<SRow*>(set + 1);
    for (size_t i = 0; i < n; ++i) {
        // The columns are laid out as an SPropTagArray, a count followed by the tags, which is the
        // form handOutProps reads.
        std::vector<BYTE> tagBlock(sizeof(ULONG) * (columns_.size() + 1));
        auto* tags = reinterpret_cast<SPropTagArray*>(tagBlock.data());
        tags->cValues = static_cast<ULONG>(columns_.size());
        std::memcpy(tags->aulPropTag, columns_.data(), columns_.size() * sizeof(ULONG));
        SRow& row = set->aRow[i];
        row.ulAdrEntryPad = 0;
        hr =
            handOutProps(entryProps(book_->entries[cursor_ + i]), tags, &row.cValues, &row.lpProps);
        if (!Succeeded(hr)) {
            // Each filled row owns its own props block, so those are freed before the set, and the
            // cursor stays where it was.
            for (size_t k = 0; k < i; ++k) buffers::freeBuffer(set->aRow[k].lpProps);
            buffers::freeBuffer(set);
            return hr;
        }
        // cRows grows row by row, so it counts only rows whose props were filled.
        set->cRows = static_cast<ULONG>(i + 1);
    }
    // The cursor moves only after every row succeeded.
    cursor_ += n;
    *rows = set;
    return S_OK;
}

HRESULT Container::GetProps(const SPropTagArray* tags, ULONG, ULONG* count, SPropValue** props) {
    return handOutProps(containerProps(*book_), tags, count, props);
}

HRESULT Container::GetContentsTable(ULONG, IMAPITable** table) {
    if (!table) return E_INVALIDARG;
    *table = new ContentsTable(book_);
    return S_OK;
}

HRESULT AddrBook::GetPAB(ULONG* entryIdSize, ENTRYID** entryId) {
    if (!entryIdSize || !entryId) return E_INVALIDARG;
    void* block = nullptr;
    HRESULT hr = buffers::allocateBuffer(static_cast<ULONG>(book_->containerId.size()), &block);
    if (!Succeeded(hr)) return hr;
    // The identifier is copied into a block the caller frees, leaving the book's own vector
    // untouched.
    std::memcpy(block, book_->containerId.data(), book_->containerId.size());
    *entryIdSize = static_cast<ULONG>(book_->containerId.size());
    *entryId = static_cast<ENTRYID*>(block);
    return S_OK;
}

HRESULT AddrBook::OpenEntry(ULONG entryIdSize, const ENTRYID* entryId, const void* interfaceId,
                            ULONG, ULONG* objectType, IUnknown** object) {
    if (!objectType || !object) return E_INVALIDARG;
    *object = nullptr;
    // Any non-null interface id is refused.
    if (interfaceId) return E_NOINTERFACE;
    if (book_->isContainer(entryIdSize, entryId)) {
        *objectType = static_cast<ULONG>(MAPI_ABCONT);
        *object = new Container(book_);
        return S_OK;
    }
    const BookEntry* entry = book_->find(entryIdSize, entryId);
    if (!entry) return MAPI_E_UNKNOWN_ENTRYID;
    *objectType = static_cast<ULONG>(entry->objectType);
    // The object keeps a reference to the BookEntry inside the shared book, which stays valid
    // because the object holds the book too.
    if (entry->objectType == MAPI_DISTLIST)
        *object = new DistListObject(book_, *entry);
    else
        *object = new MailUserObject(book_, *entry);
    return S_OK;
}

// These three forward to the same allocator that props and rows come from, so the caller can free
// anything handed out with FreeBuffer.
HRESULT WabObject::AllocateBuffer(ULONG size, void** buffer) {
    return buffers::allocateBuffer(size, buffer);
}

HRESULT WabObject::AllocateMore(ULONG size, void* parent, void** buffer) {
    return buffers::allocateMore(size, parent, buffer);
}

ULONG WabObject::FreeBuffer(void* buffer) {
    return buffers::freeBuffer(buffer);
}

}  // namespace wab
