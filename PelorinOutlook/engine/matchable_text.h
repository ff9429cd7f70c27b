// A mail value that many rules test in one check (the subject, the bodies,
// the header): whether it is blank is found once, and its letter case is
// folded once, so that each "contains" test is a plain search instead of a
// search that folds both texts again at every position.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class WordSet;

// Simple case folding of every code point (what a search that ignores letter
// case compares); the length in UTF-16 units may change only for code
// points whose folded form lies in the other plane.
QString FoldLetterCase(const QString& text);

class MatchableText {
public:
    explicit MatchableText(QString text);

    const QString& text() const { return text_; }
    // Spaces only, or nothing.
    bool blank() const { return blank_; }
    bool isEmpty() const { return text_.isEmpty(); }
    // True when the text contains `word`, letter case ignored; the same
    // answer as QString::contains(word, Qt::CaseInsensitive).
    bool containsIgnoringCase(const QString& word) const;
    // The same for a word already folded.
    bool containsFolded(const QString& foldedWord) const;
    // The same for word `id` of a rule list's word set: the set is searched
    // once over this text, at the first question about any of its words.
    bool containsWord(const WordSet& words, int id) const;

private:
    const QString& folded() const;

    QString text_;
    bool blank_;
    mutable std::optional<QString> folded_;  // made at the first search
    // Per word set searched (by its serial): which of its words occur.
    mutable std::vector<std::pair<uint64_t, std::vector<char>>> found_;
};

}  // namespace engine
