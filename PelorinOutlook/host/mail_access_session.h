// Log-on, log-off and the store list of the mail-access library
// ("PelorinMapi"), bound by name at the first call. The message reader binds
// the library's message exports on its own.
#pragma once

#include <cstdint>

namespace host {

// The library's result: -1 logged on, 0 failed (also when the library or the
// export is missing).
int16_t OutlookLogon();
// Does nothing when the library is missing.
void OutlookLogoff();
// The number of open message stores, -1 when it fails.
int32_t OpenMsgStoreList();

}  // namespace host
