/*
 * Keeps a control's properties as a vector of name/value pairs searched front to back. Every write
 * goes through store, which replaces an entry that is already there in place, so each name is held
 * at most once and names come out in first-stored order.
 */
#include "PelorinControl/property_bag.h"

#include <algorithm>

namespace PelorinControl {

PropertyBag::PropertyBag(std::initializer_list<std::pair<QString, PropertyValue>> values) {
    // A name repeated in the list keeps its first position and its last value.
    for (const auto& [name, value] : values) store(name, value);
}

PropertyValue PropertyBag::ReadProperty(const QString& name,
                                        const PropertyValue& defaultValue) const {
    for (const auto& [stored, value] : values_) {
        if (stored == name) return value;
    }
    return defaultValue;
}

void PropertyBag::WriteProperty(const QString& name, const PropertyValue& value,
                                const PropertyValue& defaultValue) {
    // A value equal to its default is not kept: reading gives the default back.
    if (value == defaultValue) {
        // Writing AutoSize as False with a default of False drops any stored entry, so
        // ReadProperty then gives back whatever default its caller passes.
        remove(name);
    } else {
        store(name, value);
    }
}

void PropertyBag::setPictureFile(const QString& name, const QString& path) {
    store(name, LoadPicture(path));
}

bool PropertyBag::contains(const QString& name) const {
    return std::any_of(values_.begin(), values_.end(),
                       [&](const auto& entry) { return entry.first == name; });
}

QStringList PropertyBag::names() const {
    QStringList result;
    for (const auto& entry : values_) result << entry.first;
    return result;
}

void PropertyBag::store(const QString& name, const PropertyValue& value) {
    for (auto& entry : values_) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    values_.emplace_back(name, value);
}

void PropertyBag::remove(const QString& name) {
    std::erase_if(values_, [&](const auto& entry) { return entry.first == name; });
}

}  // namespace PelorinControl
