// Reading and writing the user properties that mark a checked mail.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>

namespace mailclient::model {
class Item;
}

namespace engine {

// Sets the item's user property, adding it with `type` when it is missing.
void SetUserProperty(const std::shared_ptr<mailclient::model::Item>& item, const QString& name,
                     int type, const QVariant& value);
// The value of "PelorinChange"; 0 when the item has none.
int32_t ReadChangeMark(const std::shared_ptr<mailclient::model::Item>& item);

}  // namespace engine
