#include "PelorinOutlook/engine/matchable_text.h"

namespace engine {
namespace {

void appendCodePoint(QString& out, char32_t u) {
    if (QChar::requiresSurrogates(u)) {
        out.append(QChar(QChar::highSurrogate(u)));
        out.append(QChar(QChar::lowSurrogate(u)));
    } else {
        out.append(QChar(char16_t(u)));
    }
}

}  // namespace

QString FoldLetterCase(const QString& text) {
    QString out;
    out.reserve(text.size());
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            appendCodePoint(out, QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[i + 1])));
            ++i;
        } else {
            // A lone surrogate folds to itself.
            appendCodePoint(out, QChar::toCaseFolded(char32_t(c)));
        }
    }
    return out;
}

MatchableText::MatchableText(QString text) : text_(std::move(text)), blank_(true) {
    for (QChar c : text_) {
        if (c != u' ') {
            blank_ = false;
            break;
        }
    }
}

bool MatchableText::containsIgnoringCase(const QString& word) const {
    if (!folded_) folded_ = FoldLetterCase(text_);
    return folded_->contains(FoldLetterCase(word), Qt::CaseSensitive);
}

}  // namespace engine
