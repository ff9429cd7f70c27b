/*
 * Folds letter case for case-blind searches, and each MatchableText keeps its folded text and each
 * word set's search result. FoldLetterCase skips the ASCII prefix that needs no change and shares
 * the input when nothing folds. Otherwise it fills a buffer of the input's length, and it switches
 * to appending only when a fold needs a surrogate pair.
 */
#include "PelorinOutlook/engine/matchable_text.h"

#include <algorithm>

#include "PelorinOutlook/engine/word_set.h"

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
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    // Up to the first letter that folding changes the text stays shared.
    qsizetype i = 0;
    while (i < n && p[i] < 0x80 && !(p[i] >= u'A' && p[i] <= u'Z')) ++i;
    // With no uppercase ASCII and no non-ASCII unit the input is returned as is, so "abc 1" costs
    // no copy.
    if (i == n) return text;
    // A folded code point never takes more UTF-16 units than the original
    // within a plane; a first-plane letter folding into another plane (none
    // is known) is handled by the slower appending path.
    QString out(n, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    std::copy(p, p + i, o);
    qsizetype j = i;
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            // ASCII folds by adding 0x20 to A–Z, so 'Q' (0x51) becomes 'q' (0x71).
            o[j++] = c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t u = QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[i + 1]));
            if (QChar::requiresSurrogates(u)) {
                o[j++] = QChar::highSurrogate(u);
                o[j++] = QChar::lowSurrogate(u);
            } else {
                o[j++] = char16_t(u);
            }
            ++i;
        } else {
            // A lone surrogate folds to itself.
            const char32_t u = QChar::toCaseFolded(char32_t(c));
            if (QChar::requiresSurrogates(u)) {
                // Cuts the buffer to what has been written, then folds the rest from this unit by
                // appending, because the fixed-length buffer could no longer hold the output.
                out.resize(j);
                for (; i < n; ++i) {
                    const char16_t d = p[i];
                    if (QChar::isHighSurrogate(d) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                        appendCodePoint(out,
                                        QChar::toCaseFolded(QChar::surrogateToUcs4(d, p[i + 1])));
                        ++i;
                    } else {
                        appendCodePoint(out, QChar::toCaseFolded(char32_t(d)));
                    }
                }
                return out;
            }
            o[j++] = char16_t(u);
        }
    }
    // j ends below n when a surrogate pair folds into a single unit.
    out.resize(j);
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

const QString& MatchableText::folded() const {
    if (!folded_) folded_ = FoldLetterCase(text_);
    return *folded_;
}

bool MatchableText::containsIgnoringCase(const QString& word) const {
    return containsFolded(FoldLetterCase(word));
}

bool MatchableText::containsFolded(const QString& foldedWord) const {
    return folded().contains(foldedWord, Qt::CaseSensitive);
}

bool MatchableText::containsWord(const WordSet& words, int id) const {
    for (const auto& [serial, found] : found_)
        if (serial == words.serial()) return found[size_t(id)] != 0;
    // At the first question about this set, one search of the folded text marks every word of the
    // set. Later ids of the same set are answered from that stored result.
    found_.emplace_back(words.serial(), words.find(folded()));
    return found_.back().second[size_t(id)] != 0;
}

}  // namespace engine
