// What the client tells the user (in the interface's language) when it finds
// its own data damaged at start: a registry hive read only in part, a mail
// profile whose database had to be made again.
#pragma once

#include "mailclient/model/store/profile_damage.h"
#include "platform/core/registry.h"

#include <QString>

namespace mailclient::app {

// What could not be read, what may be lost, and where the damaged file is.
QString hiveDamageText(const platform::registry::HiveDamage& damage);

// That the profile was damaged, that the mail is all there, what was lost
// with the database, and where the damaged database is kept.
QString rebuiltProfileText(const store::RebuiltProfile& rebuilt);

}  // namespace mailclient::app
