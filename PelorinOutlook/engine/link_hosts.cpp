/*
 * Collects link hosts by scanning forward from each "://" over the host characters that follow it.
 */
#include "PelorinOutlook/engine/link_hosts.h"

namespace engine {
namespace {

bool isHostChar(QChar c) {
    char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           u == u'-' || u == u'_' || u == u'.';
}

}  // namespace

QString GetLinkHosts(const QString& text) {
    static const QString marker = QStringLiteral("://");
    QString hosts;
    qsizetype at = text.indexOf(marker);
    while (at >= 0) {
        qsizetype end = at + marker.size();
        while (end < text.size() && isHostChar(text[end])) ++end;
        // A "://" with no host character behind it still adds the bare three-character marker.
        hosts += QStringView(text).mid(at, end - at);
        at = text.indexOf(marker, end);
    }
    return hosts;
}

}  // namespace engine
