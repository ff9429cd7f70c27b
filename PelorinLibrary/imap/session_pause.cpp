/*
 * Sets the thread's timer slack to one nanosecond, then pauses by a plain sleep.
 */
#include "PelorinLibrary/imap/session_pause.h"

#include <sys/prctl.h>

#include <chrono>
#include <thread>

namespace pelorin {

void PreparePauseTimer() {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void PauseAfterCommandLine() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace pelorin
