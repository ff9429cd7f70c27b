#include "PelorinLibrary/imap/store_mutex.h"

namespace pelorin {

std::recursive_mutex& StoreMutex() {
    // Never destroyed: a session thread that outlives a stop (it is left to
    // end on its own after the stop's wait) may still take it at exit.
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

}  // namespace pelorin
