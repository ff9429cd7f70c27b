/*
 * Turns a sender's address and name into one list entry: the whole address or the part from its
 * first "@", then optionally the name.
 */
#include "PelorinOutlook/actions/sender_entry.h"

namespace actions {

QString SenderDomainPart(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? QString() : address.mid(at);
}

QString ComposeSenderEntry(const QString& address, const QString& name, int16_t format,
                           int16_t withName) {
    QString entry = format == 1 ? SenderDomainPart(address) : address;
    // With format 1 and no "@", the entry is only "," and the name, such as ",Local".
    if (withName != 0) entry += u',' + name;
    return entry;
}

}  // namespace actions
