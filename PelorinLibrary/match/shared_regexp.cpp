#include "PelorinLibrary/match/shared_regexp.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "PelorinLibrary/match/regexp.h"

namespace pelorin::match {
namespace {

// Enough for every regular-expression rule of a large rule list.
constexpr std::size_t kCachedPatterns = 256;
// Longer patterns are compiled for the call only, so the caches' memory
// stays bounded whatever the callers pass.
constexpr std::size_t kCachedPatternLength = 4096;
// Patterns each thread keeps at hand without the lock (sets of a few ways,
// picked by the pattern's hash): more than the regular-expression rules one
// check runs through in turn.
constexpr std::size_t kFrontSets = 32;
constexpr std::size_t kFrontWays = 4;
// Search storage a thread keeps between calls (entries of each of its
// matcher's stacks); a long text's larger needs are freed after it.
constexpr std::size_t kKeptScratch = 1024;

// A compiled pattern is never changed once made: threads search it at once,
// each with its own matcher.
struct Compiled {
    std::string pattern;
    bool accepted = false;
    RegExp re;
};
using CompiledPtr = std::shared_ptr<const Compiled>;

// The pattern's text and its hash, computed once for both caches.
struct Key {
    std::string_view text;
    std::uint64_t hash;

    bool operator==(const Key& other) const { return hash == other.hash && text == other.text; }
};

struct KeyHash {
    std::size_t operator()(const Key& key) const { return key.hash; }
};

std::uint64_t load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
std::uint32_t load32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Eight bytes at a time, the last up to seven with two overlapping loads of
// fixed size: patterns are short, and a list of more patterns than a thread
// keeps hashes one at every call.
std::uint64_t hashOf(const char* bytes, std::size_t length) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = length * kMultiplier;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        h = (h ^ load64(bytes + i)) * kMultiplier;
        h ^= h >> 29;
    }
    const std::size_t rest = length - i;
    const char* tail = bytes + i;
    std::uint64_t last = 0;
    if (rest >= 4) {
        last = load32(tail) | std::uint64_t{load32(tail + rest - 4)} << 32;
    } else if (rest > 0) {
        last = static_cast<unsigned char>(tail[0]) |
               std::uint64_t{static_cast<unsigned char>(tail[rest / 2])} << 8 |
               std::uint64_t{static_cast<unsigned char>(tail[rest - 1])} << 16;
    }
    h = (h ^ last) * kMultiplier;
    return h ^ (h >> 32);
}

// Every thread's compiled patterns: a bounded cache, least recently used
// first out, under a lock. Only finding and compiling happen under it; the
// search runs outside.
class SharedCache {
public:
    CompiledPtr find(const Key& key) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (auto found = index_.find(key); found != index_.end()) {
            entries_.splice(entries_.begin(), entries_, found->second);
            return entries_.front();
        }
        if (entries_.size() >= kCachedPatterns) {
            const Compiled& last = *entries_.back();
            index_.erase(Key{last.pattern, hashOf(last.pattern.data(), last.pattern.size())});
            entries_.pop_back();
        }
        auto compiled = std::make_shared<Compiled>();
        compiled->pattern.assign(key.text);
        compiled->accepted = compiled->re.Compile(compiled->pattern.c_str()) == 1;
        entries_.push_front(std::move(compiled));
        // The key views the entry's own copy of the pattern, which lives as
        // long as the entry.
        index_.emplace(Key{entries_.front()->pattern, key.hash}, entries_.begin());
        return entries_.front();
    }

private:
    using Entries = std::list<CompiledPtr>;

    std::mutex mutex_;
    Entries entries_;  // most recently used first
    std::unordered_map<Key, Entries::iterator, KeyHash> index_;
};

// Constructed when the library is loaded, like the other process-wide objects.
SharedCache theCache;

// A pattern too long to keep is compiled for the call only.
[[gnu::noinline]] bool searchOnce(const char* text, const char* pattern) {
    RegExp once;
    return once.Compile(pattern) && once.Search(text) >= 0;
}

// The patterns a thread used last, in front of the shared cache, so that a
// rule list passing the same patterns over and over takes no lock. The
// entries share the compiled patterns with the shared cache; one it has let
// go lives on here until replaced, still answering only for its own text.
class FrontCache {
public:
    bool search(const char* text, const char* pattern) {
        const Compiled* compiled = find(pattern);
        if (compiled == nullptr) return searchOnce(text, pattern);
        if (!compiled->accepted) return false;
        const bool found = compiled->re.matches(text, matcher_);
        matcher_.trimScratch(kKeptScratch);
        return found;
    }

private:
    struct Slot {
        const char* text = nullptr;  // the compiled pattern's own copy
        std::size_t length = 0;
        std::uint64_t hash = 0;
        CompiledPtr compiled;
        std::size_t successor = 0;  // the slot used after this one last time
    };

    // The compiled pattern, or nullptr for one too long to keep. Rules come
    // in the same order for every text: the pattern that followed the last
    // one the previous time is compared first, without measuring or hashing
    // the pattern.
    const Compiled* find(const char* pattern) {
        const std::size_t predicted = slots_[last_].successor;
        const Slot& slot = slots_[predicted];
        if (slot.text != nullptr && std::strcmp(slot.text, pattern) == 0) {
            last_ = predicted;
            return slot.compiled.get();
        }
        return findByHash(pattern);
    }

    // A few slots per hash, so that a list of more patterns than are kept
    // here costs a hash and a few comparisons, not a look at every slot.
    [[gnu::noinline]] const Compiled* findByHash(const char* pattern) {
        const std::size_t length = std::strlen(pattern);
        if (length > kCachedPatternLength) return nullptr;
        const std::uint64_t hash = hashOf(pattern, length);
        const std::size_t set = (hash % kFrontSets) * kFrontWays;
        for (std::size_t i = set; i < set + kFrontWays; ++i) {
            const Slot& slot = slots_[i];
            if (slot.hash == hash && slot.length == length && slot.text != nullptr &&
                std::memcmp(slot.text, pattern, length) == 0)
                return follow(i);
        }
        // Not here: from the shared cache into the way of the set filled
        // longest ago.
        std::uint8_t& way = nextWay_[set / kFrontWays];
        const std::size_t i = set + way;
        way = static_cast<std::uint8_t>((way + 1) % kFrontWays);
        Slot& slot = slots_[i];
        slot.text = nullptr;  // until the new pattern is in
        slot.compiled = theCache.find(Key{{pattern, length}, hash});
        slot.text = slot.compiled->pattern.c_str();
        slot.length = length;
        slot.hash = hash;
        slot.successor = i;
        return follow(i);
    }

    const Compiled* follow(std::size_t i) {
        slots_[last_].successor = i;
        last_ = i;
        return slots_[i].compiled.get();
    }

    std::array<Slot, kFrontSets * kFrontWays> slots_;
    std::array<std::uint8_t, kFrontSets> nextWay_{};
    std::size_t last_ = 0;
    RegExpMatcher matcher_;
};

// The thread's front cache, made at its first call. A plain pointer is one
// look-up per call in the shared library; a thread-local object with a
// destructor would add a check of its guard at every access.
thread_local FrontCache* threadFront = nullptr;

[[gnu::noinline]] FrontCache& makeThreadFront() {
    // Frees the thread's cache when the thread ends.
    struct Owner {
        ~Owner() {
            delete threadFront;
            threadFront = nullptr;
        }
    };
    thread_local Owner owner;
    threadFront = new FrontCache;
    return *threadFront;
}

}  // namespace

bool sharedSearch(const char* text, const char* pattern) {
    FrontCache* front = threadFront;
    return (front != nullptr ? *front : makeThreadFront()).search(text, pattern);
}

}  // namespace pelorin::match
