// The text a sender becomes in the address list: the whole address or its
// domain part, optionally together with the sender's display name.
#pragma once

#include <QString>
#include <cstdint>

namespace actions {

// "@" and the rest of the address after its first "@"; empty when the
// address has none.
QString SenderDomainPart(const QString& address);

// The entry an action composes without asking: the address (format 0) or its
// domain part (format 1), followed by "," and the name when withName is
// true (any non-zero Boolean).
QString ComposeSenderEntry(const QString& address, const QString& name, int16_t format,
                           int16_t withName);

}  // namespace actions
