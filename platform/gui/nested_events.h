// Event processing that runs inside other work: DoEvents between the steps of
// a long operation, a wait of its own, a modal window. The work that asked
// for it is still on the stack, so whatever those events do must not release
// what that work goes on using (a program that is asked to quit puts its
// teardown off until insideNestedEvents() is false).
#pragma once

namespace gui {

// Held around one round of nested event processing on this thread.
class NestedEvents {
public:
    NestedEvents();
    ~NestedEvents();
    NestedEvents(const NestedEvents&) = delete;
    NestedEvents& operator=(const NestedEvents&) = delete;
};

// True while this thread processes events inside a NestedEvents, or inside
// an event loop started within the main one (a modal window, a wait).
bool insideNestedEvents();

// Set by a program whose quit waits for nested work to return: work that
// waits on something outside (a transfer from a server) gives up at once
// instead of holding the quit until its own deadline.
void setQuitPending(bool pending);
bool quitPending();

}  // namespace gui
