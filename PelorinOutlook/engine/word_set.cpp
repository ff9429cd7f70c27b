/*
 * Collects case-folded words under stable ids and finds, in one pass over a folded text, which of
 * them occur. add() files and dedupes a word and marks the index stale. The next find() rebuilds
 * three hash tables, one each for words of one, two, and three or more units, keyed by the word's
 * leading units. find() hashes each text position the same way and compares in full only the words
 * filed under that hash.
 */
#include "PelorinOutlook/engine/word_set.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace engine {
namespace {

// Shared by every set, so no serial is handed out twice in the process; the first call returns 1.
uint64_t nextSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Mixes one, two or three leading units into 16 bits; a word and a text position must be hashed
// with the same unit count, or the word is never found.
uint16_t hashUnits(const char16_t* p, int units) {
    uint32_t x = p[0];
    if (units > 1) x = x * 0x10001u ^ p[1];
    if (units > 2) x = x * 0x9E3779B1u ^ p[2];
    x *= 0x85EBCA6Bu;
    return uint16_t(x >> 16);
}

}  // namespace

WordSet::WordSet() : serial_(nextSerial()) {}

int WordSet::add(const QString& foldedWord) {
    // A word already present returns its old id and leaves the index and the serial as they were.
    if (auto it = ids_.constFind(foldedWord); it != ids_.cend()) return *it;
    const int id = int(words_.size());
    words_.push_back(foldedWord);
    ids_.insert(foldedWord, id);
    // The empty word has no leading units to hash, so it is kept apart and find() marks it found
    // for every text.
    if (foldedWord.isEmpty()) empty_.push_back(id);
    indexed_ = false;
    serial_ = nextSerial();
    return id;
}

const WordSet::Table::Slot* WordSet::Table::lookup(uint16_t key) const {
    const size_t mask = slots.size() - 1;
    // Linear probing; build() gives at least twice as many slots as keys, so a miss always ends on
    // an empty slot.
    for (size_t i = key & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.count == 0) return nullptr;
        if (slot.key == key) return &slot;
    }
}

void WordSet::Table::build(const std::vector<std::pair<uint16_t, int>>& entries) {
    std::vector<std::pair<uint16_t, int>> sorted = entries;
    // Stable, so the ids under one key stay in ascending order, as index() listed them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The size is the smallest power of two, at least 4, that holds twice the entry count: 3
    // entries give 8 slots, 2 give 4.
    size_t size = 4;
    while (size < sorted.size() * 2) size *= 2;
    slots.assign(size, Slot{});
    ids.clear();
    std::fill(bits.begin(), bits.end(), 0);
    for (size_t i = 0; i < sorted.size();) {
        const uint16_t key = sorted[i].first;
        const size_t start = ids.size();
        for (; i < sorted.size() && sorted[i].first == key; ++i) ids.push_back(sorted[i].second);
        size_t at = key & (size - 1);
        while (slots[at].count != 0) at = (at + 1) & (size - 1);
        slots[at] = Slot{key, uint32_t(start), uint32_t(ids.size() - start)};
        bits[key >> 6] |= uint64_t(1) << (key & 63);
    }
}

void WordSet::index() const {
    std::vector<std::pair<uint16_t, int>> singles, pairs, triples;
    for (size_t id = 0; id < words_.size(); ++id) {
        const QString& word = words_[id];
        const auto* w = reinterpret_cast<const char16_t*>(word.utf16());
        const int units = int(std::min<qsizetype>(word.size(), 3));
        if (units == 0) continue;
        auto& into = units == 1 ? singles : units == 2 ? pairs : triples;
        into.emplace_back(hashUnits(w, units), int(id));
    }
    singles_.build(singles);
    pairs_.build(pairs);
    triples_.build(triples);
    // build() clears only the hash bits, so the start bits are cleared here before the first two
    // units of each triple-table word are filed again.
    std::fill(triples_.pairBits.begin(), triples_.pairBits.end(), 0);
    for (const auto& [key, id] : triples)
        triples_.addStart(reinterpret_cast<const char16_t*>(words_[size_t(id)].utf16()));
    indexed_ = true;
}

std::vector<char> WordSet::find(QStringView foldedText) const {
    // The index is built lazily on the first search after a change, which is why it and the tables
    // are mutable.
    if (!indexed_) index();
    std::vector<char> found(words_.size(), 0);
    for (int id : empty_) found[size_t(id)] = 1;
    const char16_t* t = foldedText.utf16();
    const qsizetype n = foldedText.size();
    // Marks the table's words with this position's key that occur here.
    auto check = [&](const Table& table, qsizetype i, int units) {
        const uint16_t key = hashUnits(t + i, units);
        if (!table.mayHave(key)) return;
        const Table::Slot* slot = table.lookup(key);
        if (!slot) return;
        for (uint32_t k = slot->start; k < slot->start + slot->count; ++k) {
            const int id = table.ids[k];
            if (found[size_t(id)]) continue;
            const QString& word = words_[size_t(id)];
            const qsizetype length = word.size();
            // The length test keeps a word that would run past the end of the text from being
            // compared.
            if (i + length <= n &&
                std::memcmp(t + i, word.utf16(), size_t(length) * sizeof(char16_t)) == 0)
                found[size_t(id)] = 1;
        }
    };
    if (!singles_.empty())
        for (qsizetype i = 0; i < n; ++i) check(singles_, i, 1);
    if (!pairs_.empty())
        for (qsizetype i = 0; i + 1 < n; ++i) check(pairs_, i, 2);
    if (!triples_.empty())
        for (qsizetype i = 0; i + 2 < n; ++i)
            if (triples_.mayStartWith(t + i)) check(triples_, i, 3);
    return found;
}

}  // namespace engine
