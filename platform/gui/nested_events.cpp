#include "platform/gui/nested_events.h"

#include <QThread>

namespace gui {

namespace {

thread_local int depth = 0;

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

}  // namespace gui
