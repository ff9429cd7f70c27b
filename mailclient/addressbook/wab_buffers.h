// The address book's buffers: a block from allocateBuffer carries the blocks
// allocated onto it with allocateMore, and freeBuffer frees them together.
#pragma once

#include "mailclient/addressbook/wab_interfaces.h"

namespace wab::buffers {

HRESULT allocateBuffer(ULONG size, void** buffer);
HRESULT allocateMore(ULONG size, void* parent, void** buffer);
// Frees a block from allocateBuffer and everything allocated onto it; a null
// pointer is ignored and a pointer of another origin is refused.
ULONG freeBuffer(void* buffer);

}  // namespace wab::buffers
