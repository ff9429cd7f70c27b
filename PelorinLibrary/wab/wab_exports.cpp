// The address-book exports: a cursor over the user's address book, used as
// LoadWabContent; while MoveNextEmail gives 1: GetWabEmail; ClearWabContent.
// One reader for the process, used from one thread. No exception leaves an
// export: a failure gives 0.
#include <algorithm>
#include <cstring>
#include <memory>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/wab/address_book_library.h"
#include "PelorinLibrary/wab/wab_reader.h"
#include "PelorinLibrary/wab/wab_state.h"

namespace pelorin::wab {

std::string& addressBookFileName() {
    static std::string name;
    return name;
}

namespace {
std::unique_ptr<WabReader> gReader;
}  // namespace

}  // namespace pelorin::wab

using pelorin::wab::gReader;

int32_t LoadWabContent() {
    try {
        if (gReader) gReader->releaseTable();
        gReader.reset();
        gReader = std::make_unique<pelorin::wab::WabReader>(pelorin::wab::addressBookLibraryPath(),
                                                            pelorin::wab::addressBookFileName());
        if (!gReader->isOpen()) return 0;
        return gReader->openContainer() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t MoveNextEmail() {
    try {
        return gReader && gReader->moveNext() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Copies like strncpy: at most `size` bytes, NUL-padded, and no terminator
// when the address has `size` bytes or more. Gives the address's length.
int32_t GetWabEmail(char* buffer, int32_t size) {
    std::string_view address = gReader ? gReader->email() : std::string_view();
    if (buffer && size > 0) {
        size_t n = std::min(address.size(), static_cast<size_t>(size));
        if (n > 0) std::memcpy(buffer, address.data(), n);
        std::memset(buffer + n, 0, static_cast<size_t>(size) - n);
    }
    return static_cast<int32_t>(address.size());
}

void ClearWabContent() {
    try {
        if (gReader) gReader->releaseTable();
        gReader.reset();
    } catch (...) {
    }
}
