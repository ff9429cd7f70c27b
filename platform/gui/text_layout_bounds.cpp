#include "platform/gui/text_layout_bounds.h"

#include "platform/gui/html_layout_cost.h"

namespace gui {

bool HtmlFitsTextLayout(QStringView html) {
    return html.size() <= kMaxHtmlLength && MeasureHtmlLayout(html).fits;
}

QString TextFitForLayout(QStringView text, bool startOfLonger, QStringView cutLine) {
    if (text.size() > kMaxPlainTextLength) {
        startOfLonger = true;
        text = text.first(kMaxPlainTextLength);
        // Not between the two halves of a character outside the BMP.
        if (text.back().isHighSurrogate()) text.chop(1);
    }
    QString out;
    out.reserve(text.size() + text.size() / kMaxPlainWordLength + cutLine.size() + 1);
    qsizetype word = 0;
    for (const QChar c : text) {
        // Qt breaks lines at these; a word without them is laid out in a
        // time that grows with the square of its length.
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            word = 0;
        } else if (++word > kMaxPlainWordLength && !c.isLowSurrogate()) {
            out += u'\n';
            word = 1;
        }
        out += c;
    }
    if (startOfLonger) out += u'\n' + cutLine.toString();
    return out;
}

}  // namespace gui
