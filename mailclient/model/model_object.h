// The base of every object of the model: a QObject (for events) owned
// through std::shared_ptr, with the client's Class number.
#pragma once

#include <QObject>
#include <memory>

namespace mailclient::model {

// Class numbers the add-in tests.
enum ObjectClass : int {
    olApplication = 0,
    olNamespace = 1,
    olFolder = 2,
    olAttachment = 5,
    olItems = 16,
    olAttachments = 18,
    olExplorer = 34,
    olInspector = 35,
    olContact = 40,
    olMail = 43,
    olMeetingRequest = 53,
    olUserProperties = 38,
    olUserProperty = 59,
};

class ModelObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual int Class() const = 0;
};

}  // namespace mailclient::model
