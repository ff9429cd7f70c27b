// The stored data of a control: property name -> value. A form builds one
// in code from its stored form data and hands it to the control, which reads
// what it needs; writing leaves out every value equal to its default, and
// reading a name that is absent gives the default.
#pragma once

#include "PelorinControl/property_value.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

namespace PelorinControl {

class PropertyBag {
public:
    PropertyBag() = default;
    // PropertyBag{{"Caption", "확인"}, {"UpPicture", LoadPicture(":/ok.png")}}
    PropertyBag(std::initializer_list<std::pair<QString, PropertyValue>> values);
    virtual ~PropertyBag() = default;
    PropertyBag(const PropertyBag&) = default;
    PropertyBag& operator=(const PropertyBag&) = default;

    virtual PropertyValue ReadProperty(const QString& name,
                                       const PropertyValue& defaultValue = {}) const;
    virtual void WriteProperty(const QString& name, const PropertyValue& value,
                               const PropertyValue& defaultValue = {});

    // Stores a picture read from a file or resource (Nothing when unreadable).
    void setPictureFile(const QString& name, const QString& path);

    bool contains(const QString& name) const;
    // The stored names, in the order they were first stored.
    QStringList names() const;

private:
    void store(const QString& name, const PropertyValue& value);
    void remove(const QString& name);

    std::vector<std::pair<QString, PropertyValue>> values_;
};

}  // namespace PelorinControl
