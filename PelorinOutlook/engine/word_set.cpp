#include "PelorinOutlook/engine/word_set.h"

#include <atomic>
#include <cstring>

namespace engine {

WordSet::WordSet() : pairBits_(65536 / 64, 0) {
    static std::atomic<uint64_t> last{0};
    serial_ = ++last;
}

int WordSet::add(const QString& foldedWord) {
    if (auto it = ids_.constFind(foldedWord); it != ids_.cend()) return *it;
    const int id = int(words_.size());
    words_.push_back(foldedWord);
    ids_.insert(foldedWord, id);
    const char16_t* w = reinterpret_cast<const char16_t*>(foldedWord.utf16());
    if (foldedWord.isEmpty()) {
        empty_.push_back(id);
    } else if (foldedWord.size() == 1) {
        singles_.insert(w[0], id);
        singleBits_[(w[0] & 0xFF) >> 6] |= uint64_t(1) << (w[0] & 63);
    } else {
        const uint16_t key = pairKey(w[0], w[1]);
        pairBits_[key >> 6] |= uint64_t(1) << (key & 63);
        byPair_[key].push_back(id);
    }
    return id;
}

std::vector<bool> WordSet::find(QStringView foldedText) const {
    std::vector<bool> found(words_.size(), false);
    for (int id : empty_) found[size_t(id)] = true;
    const char16_t* t = foldedText.utf16();
    const qsizetype n = foldedText.size();
    if (!singles_.isEmpty()) {
        for (qsizetype i = 0; i < n; ++i) {
            if (!(singleBits_[(t[i] & 0xFF) >> 6] >> (t[i] & 63) & 1)) continue;
            if (auto it = singles_.constFind(t[i]); it != singles_.cend())
                found[size_t(*it)] = true;
        }
    }
    if (byPair_.isEmpty()) return found;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const uint16_t key = pairKey(t[i], t[i + 1]);
        if (!(pairBits_[key >> 6] >> (key & 63) & 1)) continue;
        const auto bucket = byPair_.constFind(key);
        for (int id : *bucket) {
            if (found[size_t(id)]) continue;
            const QString& word = words_[size_t(id)];
            const qsizetype length = word.size();
            if (i + length <= n &&
                std::memcmp(t + i, word.utf16(), size_t(length) * sizeof(char16_t)) == 0)
                found[size_t(id)] = true;
        }
    }
    return found;
}

}  // namespace engine
