// Self-registration: DllRegisterServer writes the add-in's entry for the mail
// client (HKCU ...\Outlook\Addins\PelorinOutlook.PelorinMain), so that the
// client loads and connects it at start-up; DllUnregisterServer removes it.
// The library is named relative to the add-in's folder, where it is installed.
#include <string>

#include "PelorinOutlook/host/pelorin_main.h"
#include "mailclient/app/addin_interface.h"
#include "platform/core/codepage.h"
#include "platform/core/registry.h"

namespace {

namespace addin = mailclient::addin;

constexpr long S_OK = 0;
constexpr long SELFREG_E_CLASS = 0x80040201L;

std::string addInKey() {
    return std::string(addin::kAddInsKey) + "\\" + host::kPelorinProgId;
}

std::string systemText(const char* utf8) {
    return platform::codepage::utf8ToCp949(utf8);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {
    using platform::HKEY_CURRENT_USER;
    namespace registry = platform::registry;
    const std::string key = addInKey();
    const bool ok = registry::writeString(HKEY_CURRENT_USER, key, addin::kLibraryPathValue,
                                          "libPelorinOutlook.so") &&
                    registry::writeString(HKEY_CURRENT_USER, key, addin::kDescriptionValue,
                                          systemText("펠로린 스팸 필터")) &&
                    registry::writeString(HKEY_CURRENT_USER, key, addin::kFriendlyNameValue,
                                          systemText("펠로린")) &&
                    registry::writeDword(HKEY_CURRENT_USER, key, addin::kLoadBehaviorValue,
                                         addin::kLoadConnected | addin::kLoadAtStartup);
    return ok ? S_OK : SELFREG_E_CLASS;
}

extern "C" __attribute__((visibility("default"))) long DllUnregisterServer() {
    using namespace platform;
    const std::string key = addInKey();
    for (const char* value : {addin::kLibraryPathValue, addin::kDescriptionValue,
                              addin::kFriendlyNameValue, addin::kLoadBehaviorValue})
        registry::deleteValue(HKEY_CURRENT_USER, key, value);
    return RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str()) == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}
