// The "contains" words of one rule list, letter case folded, searched in one
// pass over a mail text: each position of the text is looked up by its first
// two code units, so a text costs the same whatever the number of rules,
// instead of one search of the whole text per rule.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace engine {

class WordSet {
public:
    WordSet();

    // The id of a folded word (the same word keeps its id).
    int add(const QString& foldedWord);
    int size() const { return int(words_.size()); }
    // Unique across every set of the process: what a text's results are kept under.
    uint64_t serial() const { return serial_; }

    // found[id] is true when the word occurs in `foldedText` (code units
    // compared, as QString::contains does); the empty word always occurs.
    std::vector<bool> find(QStringView foldedText) const;

private:
    static uint16_t pairKey(char16_t first, char16_t second) {
        return uint16_t((first & 0xFF) << 8 | (second & 0xFF));
    }

    std::vector<QString> words_;
    QHash<QString, int> ids_;
    // Words of two or more units by the low bytes of their first two units;
    // the bit set says which keys have words at all.
    std::vector<uint64_t> pairBits_;
    QHash<uint16_t, std::vector<int>> byPair_;
    // Words of one unit, and the empty word.
    QHash<char16_t, int> singles_;
    uint64_t singleBits_[4] = {};
    std::vector<int> empty_;
    uint64_t serial_;
};

}  // namespace engine
