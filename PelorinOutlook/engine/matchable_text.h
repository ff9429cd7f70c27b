// A mail value that many rules test in one check (the subject, the bodies,
// the header): whether it is blank is found once, and its letter case is
// folded once, so that each "contains" test is a plain search instead of a
// search that folds both texts again at every position.
#pragma once

#include <QString>
#include <optional>

namespace engine {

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

private:
    QString text_;
    bool blank_;
    mutable std::optional<QString> folded_;  // made at the first search
};

}  // namespace engine
