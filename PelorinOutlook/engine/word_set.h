// The "contains" words of one rule list, letter case folded, searched in one
// pass over a mail text: each position of the text is looked up by a hash of
// its first three code units (two or one for shorter words), so a text costs
// about the same whatever the number of rules, instead of one search of the
// whole text per rule.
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
    // Unique across every set of the process and every state of a set (a new
    // word changes it): what a text's results are kept under.
    uint64_t serial() const { return serial_; }

    // found[id] is non-zero when the word occurs in `foldedText` (code units
    // compared, as QString::contains does); the empty word always occurs.
    std::vector<char> find(QStringView foldedText) const;

private:
    // Words by the hash of their first units: a bit set says which hashes
    // have words at all, a small open-addressed table finds their ids. For
    // words of three or more units a second bit set, by the low bytes of the
    // first two units, lets most positions pass without hashing.
    struct Table {
        std::vector<uint64_t> bits = std::vector<uint64_t>(65536 / 64, 0);
        std::vector<uint64_t> pairBits = std::vector<uint64_t>(65536 / 64, 0);
        struct Slot {
            uint32_t key = 0;
            uint32_t start = 0;
            uint32_t count = 0;  // 0: empty slot
        };
        std::vector<Slot> slots;
        std::vector<int> ids;  // grouped by key
        bool empty() const { return ids.empty(); }
        bool mayHave(uint16_t key) const { return bits[key >> 6] >> (key & 63) & 1; }
        static uint16_t pairKey(const char16_t* p) {
            return uint16_t((p[0] & 0xFF) << 8 | (p[1] & 0xFF));
        }
        bool mayStartWith(const char16_t* p) const {
            const uint16_t key = pairKey(p);
            return pairBits[key >> 6] >> (key & 63) & 1;
        }
        const Slot* lookup(uint16_t key) const;
        void build(const std::vector<std::pair<uint16_t, int>>& entries);
        void addStart(const char16_t* p) {
            const uint16_t key = pairKey(p);
            pairBits[key >> 6] |= uint64_t(1) << (key & 63);
        }
    };
    void index() const;

    std::vector<QString> words_;
    QHash<QString, int> ids_;
    std::vector<int> empty_;  // the empty word
    mutable bool indexed_ = false;
    mutable Table singles_, pairs_, triples_;  // words of 1, 2 and 3+ units
    uint64_t serial_;
};

}  // namespace engine
