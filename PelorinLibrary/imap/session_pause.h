// The pause a session makes after every command line it receives: 10 ms, a
// fixed throttle of each client.
#pragma once

namespace pelorin {

// Once on the session thread, before its first pause: the thread's timers
// wake it as asked rather than up to the default 50 microseconds later, so
// the pause lasts its 10 ms and not more.
void PreparePauseTimer();

void PauseAfterCommandLine();

}  // namespace pelorin
