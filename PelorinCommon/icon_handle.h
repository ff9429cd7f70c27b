// Icon handles: a window's icon passed around as a number (as a form's Icon
// handle is), for the tray icon calls. 0 is no icon.
#pragma once

#include <QIcon>
#include <cstdint>

namespace pelorin {

int32_t CreateIconHandle(const QIcon& icon);
// The icon of a handle; a null icon for 0 or an unknown handle.
QIcon IconFromHandle(int32_t handle);
void DestroyIconHandle(int32_t handle);

}  // namespace pelorin
