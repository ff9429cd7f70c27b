/*
 * Find-or-add access to an item's user properties, used to write and read the change mark of a
 * processed mail.
 */
#include "PelorinOutlook/engine/mail_marks.h"

#include "PelorinOutlook/engine/check_result.h"
#include "mailclient/model/item.h"
#include "mailclient/model/user_properties.h"

namespace engine {

void SetUserProperty(const std::shared_ptr<mailclient::model::Item>& item, const QString& name,
                     int type, const QVariant& value) {
    auto properties = item->UserProperties();
    auto property = properties->Find(name);
    // Add runs only when Find returns nothing, so an existing property is reused.
    if (!property) property = properties->Add(name, type);
    property->setValue(value);
}

int32_t ReadChangeMark(const std::shared_ptr<mailclient::model::Item>& item) {
    auto property = item->UserProperties()->Find(QString::fromLatin1(kChangeProperty));
    if (!property) return 0;
    // The stored value is read as a double and truncated into an int32_t, so 2.0 gives 2.
    return static_cast<int32_t>(property->Value().toDouble());
}

}  // namespace engine
