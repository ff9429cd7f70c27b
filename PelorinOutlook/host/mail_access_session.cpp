/*
 * Loads the mail-access library once and binds three of its exports by name. Each wrapper calls
 * its export, or returns a fixed failure value when the library or that export was not found.
 */
#include "PelorinOutlook/host/mail_access_session.h"

#include "platform/core/library.h"

namespace host {
namespace {

struct SessionExports {
    int16_t (*logon)() = nullptr;
    void (*logoff)() = nullptr;
    int32_t (*storeList)() = nullptr;
};

// Bound once; the library stays loaded for the life of the process, as the
// message reader keeps it.
const SessionExports& exports() {
    // The lambda runs only at the first call; a failed load is kept and never retried.
    static const SessionExports bound = [] {
        SessionExports e;
        platform::HMODULE module = platform::LoadLibraryA("PelorinMapi");
        // A missing library leaves all three pointers null, so every wrapper takes its failure
        // path.
        if (!module) return e;
        e.logon = reinterpret_cast<int16_t (*)()>(platform::GetProcAddress(module, "OutlookLogon"));
        e.logoff = reinterpret_cast<void (*)()>(platform::GetProcAddress(module, "OutlookLogoff"));
        e.storeList =
            reinterpret_cast<int32_t (*)()>(platform::GetProcAddress(module, "OpenMsgStoreList"));
        return e;
    }();
    return bound;
}

}  // namespace

int16_t OutlookLogon() {
    return exports().logon ? exports().logon() : 0;
}

void OutlookLogoff() {
    if (exports().logoff) exports().logoff();
}

int32_t OpenMsgStoreList() {
    // -1 is returned both when the export fails and when it is missing.
    return exports().storeList ? exports().storeList() : -1;
}

}  // namespace host
