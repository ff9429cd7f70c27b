#include "PelorinLibrary/exports.h"
#include "platform/core/message_box.h"

// Shows its box, gives the caller's reference back and keeps nothing.
int32_t SetMAPISession(IUnknown* session) {
    platform::MessageBoxA(0, "oovxrc", "oovxrc", platform::MB_OK);
    if (session) session->Release();
    return 1;
}
