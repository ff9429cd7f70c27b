// An add-in's hold on one event of a model object, as a WithEvents variable
// holds it: while it is bound the handler runs for every event; Unbind (or
// destroying the binding) stops that at once, even when the client or
// another caller still holds the same object. A binding keeps its object
// alive, so a watched collection keeps being watched while bound.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <memory>

namespace mailclient::model {

class EventBinding {
public:
    EventBinding() = default;
    EventBinding(std::shared_ptr<QObject> source, QMetaObject::Connection connection);
    ~EventBinding();
    EventBinding(EventBinding&& other) noexcept;
    EventBinding& operator=(EventBinding&& other) noexcept;
    EventBinding(const EventBinding&) = delete;
    EventBinding& operator=(const EventBinding&) = delete;

    void Unbind();
    bool IsBound() const;

private:
    std::shared_ptr<QObject> source_;
    QMetaObject::Connection connection_;
};

}  // namespace mailclient::model
