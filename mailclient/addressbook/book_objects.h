// The objects an opened address book hands out. Each keeps the book's
// contents alive for as long as it lives.
#pragma once

#include <memory>
#include <vector>

#include "mailclient/addressbook/address_book_data.h"
#include "mailclient/addressbook/counted.h"

namespace wab {

using BookRef = std::shared_ptr<const AddressBookData>;

// A mail user or a distribution list.
template <typename Interface>
class EntryObject : public Counted<Interface> {
public:
    // The entry must belong to the book passed in, since holding that book is what keeps the
    // referenced entry alive.
    EntryObject(BookRef book, const BookEntry& entry) : book_(std::move(book)), entry_(entry) {}
    HRESULT GetProps(const SPropTagArray* tags, ULONG flags, ULONG* count,
                     SPropValue** props) override;

private:
    BookRef book_;
    // Refers into book_->entries and is valid for as long as book_ holds the data.
    const BookEntry& entry_;
};

using MailUserObject = EntryObject<IMailUser>;
using DistListObject = EntryObject<IDistList>;

class ContentsTable : public Counted<IMAPITable> {
public:
    explicit ContentsTable(BookRef book);
    HRESULT SetColumns(const SPropTagArray* columns, ULONG flags) override;
    HRESULT SeekRow(BOOKMARK origin, LONG rowCount, LONG* rowsSought) override;
    HRESULT QueryRows(LONG rowCount, ULONG flags, SRowSet** rows) override;

private:
    BookRef book_;
    // Property tags of the columns QueryRows returns, in order.
    std::vector<ULONG> columns_;
    // Index of the next row QueryRows returns; SeekRow and QueryRows keep it between 0 and the
    // entry count.
    size_t cursor_ = 0;
};

class Container : public Counted<IABContainer> {
public:
    explicit Container(BookRef book) : book_(std::move(book)) {}
    HRESULT GetProps(const SPropTagArray* tags, ULONG flags, ULONG* count,
                     SPropValue** props) override;
    HRESULT GetContentsTable(ULONG flags, IMAPITable** table) override;

private:
    BookRef book_;
};

class AddrBook : public Counted<IAddrBook> {
public:
    explicit AddrBook(BookRef book) : book_(std::move(book)) {}
    HRESULT GetPAB(ULONG* entryIdSize, ENTRYID** entryId) override;
    HRESULT OpenEntry(ULONG entryIdSize, const ENTRYID* entryId, const void* interfaceId,
                      ULONG flags, ULONG* objectType, IUnknown** object) override;

private:
    BookRef book_;
};

// Offers only buffer allocation, forwarding to the shared buffers functions.
class WabObject : public Counted<IWABObject> {
public:
    HRESULT AllocateBuffer(ULONG size, void** buffer) override;
    HRESULT AllocateMore(ULONG size, void* parent, void** buffer) override;
    ULONG FreeBuffer(void* buffer) override;
};

}  // namespace wab
