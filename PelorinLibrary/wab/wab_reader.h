// A cursor over the mail users of the address book's personal container.
//
// Opening loads the address-book library, finds its WABOpen entry and opens
// the user's address book. openContainer positions the contents table before
// its first row; moveNext walks it one row at a time and reads each mail
// user's properties; email gives the current mail user's address.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mailclient/addressbook/wab_interfaces.h"

namespace pelorin::wab {

class WabReader {
public:
    // `libraryPath` is handed to dlopen; `addressBookFile` (system code page)
    // empty opens the user's own address book.
    WabReader(const std::string& libraryPath, const std::string& addressBookFile);
    ~WabReader();
    WabReader(const WabReader&) = delete;
    WabReader& operator=(const WabReader&) = delete;

    bool isOpen() const { return opened_; }
    bool hasTable() const { return table_ != nullptr; }
    ::wab::HRESULT lastResult() const { return lastResult_; }

    // Opens the personal container and its contents table at the beginning.
    bool openContainer();
    // Takes the next row: true for a row, false at the end or on failure.
    bool moveNext();
    // The current mail user's address; empty without one.
    std::string_view email() const;
    // Releases the contents table and the container.
    void releaseTable();

private:
    bool call(::wab::HRESULT result);
    void freeRows(::wab::SRowSet* rows);
    void clearEntry();
    ::wab::SBinary* copyEntryId(const ::wab::SPropValue* id);
    void readEntry(const ::wab::SBinary& entryId);

    bool opened_ = false;
    void* library_ = nullptr;
    ::wab::WABOpenFunction wabOpen_ = nullptr;
    ::wab::IAddrBook* addrBook_ = nullptr;
    ::wab::IWABObject* wabObject_ = nullptr;
    ::wab::IABContainer* container_ = nullptr;
    ::wab::IMAPITable* table_ = nullptr;
    std::vector<::wab::BYTE> entryId_;  // the current entry's identifier
    ::wab::ULONG propCount_ = 0;
    ::wab::SPropValue* props_ = nullptr;  // the current entry's properties
    ::wab::HRESULT lastResult_ = ::wab::E_FAIL;
};

}  // namespace pelorin::wab
