/*
 * Builds server URLs from a per-user registry setting; Url and IsSecure both call Address, so each
 * call reads the registry again and sees a changed setting at once.
 */
#include "PelorinCommon/product_server.h"

#include "platform/core/codepage.h"
#include "platform/core/registry.h"

namespace product_server {

QString Address() {
    const auto stored = platform::registry::readString(
        platform::HKEY_CURRENT_USER, "Software\\Pelorin20\\Outlook", kAddressValue);
    QString address =
        stored ? QString::fromStdString(platform::codepage::cp949ToUtf8(*stored)).trimmed()
               : QString();
    while (address.endsWith(u'/')) address.chop(1);
    return address.isEmpty() ? kDefaultAddress : address;
}

QString Url(const QString& path) {
    return Address() + path;
}

bool IsSecure() {
    return Address().startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace product_server
