/*
 * Cuts a header to maxLength UTF-16 units, dropping a trailing high surrogate, turns CR, LF and
 * tab into spaces, and adds an ellipsis when it cut.
 */
#include "mailclient/app/header_elide.h"

namespace mailclient::app {

QString elidedHeaderText(const QString& text, int maxLength) {
    const bool cut = text.size() > maxLength;
    QString shown = cut ? text.left(maxLength) : text;
    if (cut && !shown.isEmpty() && shown.back().isHighSurrogate()) shown.chop(1);
    for (QChar& c : shown)
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    if (cut) shown += QChar(0x2026);
    return shown;
}

}  // namespace mailclient::app
