// The one lock of the mailbox store: every MailStore operation holds it for
// its whole duration, and operations call each other, so it is recursive.
#pragma once

#include <mutex>

namespace pelorin {

std::recursive_mutex& StoreMutex();

}  // namespace pelorin
