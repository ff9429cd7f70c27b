// The title of the message boxes of every program of the product.
#pragma once

#include <QString>

namespace pelorin {

inline const QString kMessageBoxTitle = QStringLiteral("펠로린");

}  // namespace pelorin
