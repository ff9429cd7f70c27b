// One value in a property bag: Empty, a Boolean, a whole number, a text or
// a picture (Nothing being a picture value without a picture).
#pragma once

#include "PelorinControl/picture.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace PelorinControl {

class PropertyValue {
public:
    PropertyValue() = default;
    PropertyValue(bool value) : value_(value) {}
    PropertyValue(int32_t value) : value_(value) {}
    PropertyValue(const QString& value) : value_(value) {}
    // Texts written as literals in code are UTF-8; without this overload a
    // literal would silently become a Boolean.
    PropertyValue(const char* utf8) : value_(QString::fromUtf8(utf8)) {}
    PropertyValue(Picture::Ptr picture) : value_(std::move(picture)) {}
    PropertyValue(std::nullptr_t) : value_(Picture::Ptr{}) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    bool isPicture() const { return std::holds_alternative<Picture::Ptr>(value_); }

    // The value as a Boolean would receive it: True/False, a number (non-zero
    // is True) or the texts "True"/"False" or a number; nothing otherwise.
    std::optional<bool> toBoolean() const;
    // The value as a text: texts, numbers, and Booleans as "True"/"False".
    std::optional<QString> toText() const;
    // The picture held, Nothing for any other value.
    Picture::Ptr toPicture() const;

    // Pictures compare by reference, as objects do.
    bool operator==(const PropertyValue& other) const = default;

private:
    std::variant<std::monostate, bool, int32_t, QString, Picture::Ptr> value_;
};

}  // namespace PelorinControl
