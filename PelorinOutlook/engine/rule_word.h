// A rule's word as the check uses it: prepared once per rule list, so that a
// "contains" test neither folds the word again nor searches the whole text
// once per rule.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace engine {

class WordSet;

struct RuleWord {
    QString text;
    QString folded;  // letter case folded, for values read per rule
    // The rule list's words searched in one pass over a mail text, and this
    // word's id there; none for a word that no "contains" test uses.
    const WordSet* set = nullptr;
    int id = -1;
    // The word as a Long for the numeric conditions, kept once read (a word
    // that is no number is read, and fails, at every use).
    mutable std::optional<int32_t> number;
};

// A word used once, outside any rule list.
RuleWord LooseRuleWord(const QString& word);

}  // namespace engine
