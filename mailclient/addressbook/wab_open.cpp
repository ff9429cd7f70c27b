// The library's entry: opens the address book stored in a vCard file.
//
// The file is the one named in the parameter block, or else the one named
// by HKCU "Software\Microsoft\WAB\WAB4" "Wab File Name", or else
// "contacts.vcf" in the Pelorin home. A named file that does not exist
// fails to open; the default one, when missing, is an empty address book.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "mailclient/addressbook/book_objects.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

namespace wab {
namespace {

constexpr const char* kFileNameKey = "Software\\Microsoft\\WAB\\WAB4";
constexpr const char* kFileNameValue = "Wab File Name";

// Names are 8-bit text in the system code page; the file system speaks UTF-8.
std::filesystem::path pathOf(const std::string& name) {
    return std::filesystem::path(platform::codepage::cp949ToUtf8(name));
}

std::optional<std::filesystem::path> namedFile(const WAB_PARAM* params) {
    if (params && params->cbSize >= sizeof(WAB_PARAM) && params->szFileName && *params->szFileName)
        return pathOf(params->szFileName);
    auto value =
        platform::registry::readString(platform::HKEY_CURRENT_USER, kFileNameKey, kFileNameValue);
    if (value && !value->empty()) return pathOf(*value);
    return std::nullopt;
}

HRESULT readFile(const std::filesystem::path& path, bool mayBeMissing, std::string& text) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return mayBeMissing ? S_OK : MAPI_E_NOT_FOUND;
    if (std::filesystem::is_directory(path, ec)) return MAPI_E_NO_ACCESS;
    std::ifstream in(path, std::ios::binary);
    if (!in) return MAPI_E_NO_ACCESS;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return MAPI_E_NO_ACCESS;
    text = buffer.str();
    return S_OK;
}

}  // namespace
}  // namespace wab

extern "C" __attribute__((visibility("default"))) wab::HRESULT WABOpen(wab::IAddrBook** addrBook,
                                                                       wab::IWABObject** wabObject,
                                                                       wab::WAB_PARAM* params,
                                                                       wab::ULONG) {
    using namespace wab;
    if (!addrBook || !wabObject) return E_INVALIDARG;
    *addrBook = nullptr;
    *wabObject = nullptr;
    try {
        auto named = namedFile(params);
        std::string text;
        HRESULT hr = named ? readFile(*named, false, text)
                           : readFile(platform::paths::home() / "contacts.vcf", true, text);
        if (!Succeeded(hr)) return hr;
        auto book = AddressBookData::fromContacts(parseVCards(text));
        *addrBook = new AddrBook(book);
        *wabObject = new WabObject();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return MAPI_E_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
