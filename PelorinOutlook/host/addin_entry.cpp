// The entry point the mail client calls to create the add-in object.
#include <cstring>

#include "PelorinOutlook/host/pelorin_main.h"

MAILCLIENT_ADDIN_ENTRY_POINT(progId, version) {
    if (version != mailclient::addin::kAddInInterfaceVersion || !progId) return nullptr;
    if (std::strcmp(progId, host::kPelorinProgId) != 0) return nullptr;
    return new host::PelorinMain;
}
