#include "platform/gui/nested_events.h"

#include <QThread>
#include <atomic>

namespace gui {

namespace {

thread_local int depth = 0;
std::atomic<bool> quitAsked{false};

}  // namespace

NestedEvents::NestedEvents() {
    ++depth;
}

NestedEvents::~NestedEvents() {
    --depth;
}

bool insideNestedEvents() {
    // The main event loop is the first level; any loop above it was started
    // by code that is waiting for it to end.
    return depth > 0 || QThread::currentThread()->loopLevel() > 1;
}

void setQuitPending(bool pending) {
    quitAsked = pending;
}

bool quitPending() {
    return quitAsked;
}

}  // namespace gui
