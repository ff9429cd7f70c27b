// The native library's regular-expression search, bound by name
// ("PelorinLibrary.dll") at first use, as the add-in calls it.
#pragma once

#include <QString>

namespace engine {

// True when the pattern is found in the text. Both are converted to the
// system code page first. A library that cannot be loaded is no match.
bool NativeRegularExpression(const QString& text, const QString& pattern);

}  // namespace engine
