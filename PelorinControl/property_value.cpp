/*
 * Converts a stored variant to the type a property reader asks for, giving nothing, or a null
 * picture, where the value held cannot be read as that type.
 */
#include "PelorinControl/property_value.h"

namespace PelorinControl {

std::optional<bool> PropertyValue::toBoolean() const {
    if (auto b = std::get_if<bool>(&value_)) return *b;
    if (auto n = std::get_if<int32_t>(&value_)) return *n != 0;
    if (auto s = std::get_if<QString>(&value_)) {
        // Texts are trimmed and matched without case, so " true " is true; another text counts by
        // its number, "0.0" false and "2" true, while "yes" gives nothing.
        const QString text = s->trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        if (isNumber) return number != 0;
    }
    return std::nullopt;
}

std::optional<QString> PropertyValue::toText() const {
    if (auto s = std::get_if<QString>(&value_)) return *s;
    if (auto n = std::get_if<int32_t>(&value_)) return QString::number(*n);
    if (auto b = std::get_if<bool>(&value_)) {
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    }
    return std::nullopt;
}

Picture::Ptr PropertyValue::toPicture() const {
    if (auto p = std::get_if<Picture::Ptr>(&value_)) return *p;
    return nullptr;
}

}  // namespace PelorinControl
