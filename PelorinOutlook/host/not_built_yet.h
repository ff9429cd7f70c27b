// The box a menu item or a start-up step shows while the window it opens is
// not part of the add-in yet, so that nothing silently does nothing.
#pragma once

#include <QString>

namespace host {

void ShowNotBuiltYet(const QString& windowName);

}  // namespace host
