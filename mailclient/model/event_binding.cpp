/*
 * Ties a Qt connection to a shared hold on its sender; Unbind disconnects and drops the hold, and
 * a move hands both to the new binding.
 */
#include "mailclient/model/event_binding.h"

namespace mailclient::model {

EventBinding::EventBinding(std::shared_ptr<QObject> source, QMetaObject::Connection connection)
    : source_(std::move(source)), connection_(std::move(connection)) {}

EventBinding::~EventBinding() {
    Unbind();
}

EventBinding::EventBinding(EventBinding&& other) noexcept
    : source_(std::move(other.source_)), connection_(std::move(other.connection_)) {
    // Cleared explicitly so the moved-from binding's destructor disconnects nothing.
    other.connection_ = {};
}

EventBinding& EventBinding::operator=(EventBinding&& other) noexcept {
    if (this != &other) {
        Unbind();
        source_ = std::move(other.source_);
        connection_ = std::move(other.connection_);
        other.connection_ = {};
    }
    return *this;
}

void EventBinding::Unbind() {
    if (connection_) QObject::disconnect(connection_);
    connection_ = {};
    source_.reset();
}

bool EventBinding::IsBound() const {
    // Bound only while both the source and a live connection handle remain.
    return source_ && bool(connection_);
}

}  // namespace mailclient::model
