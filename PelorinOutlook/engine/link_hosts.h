// The host names of the links in an HTML body, as property code 24 tests them.
#pragma once

#include <QString>

namespace engine {

// Every "://" of the text followed by the host characters behind it (letters,
// digits, "-", "_" and "."), all pieces joined without separators: a body
// linking to http://a.example/x and https://b.example yields
// "://a.example://b.example". No "://" gives "".
QString GetLinkHosts(const QString& text);

}  // namespace engine
