#include "PelorinLibrary/match/shared_regexp.h"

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

// Enough for every regular-expression rule of a large rule list; each entry
// holds one compiled program and its matcher.
constexpr std::size_t kCachedPatterns = 256;
// Longer patterns are compiled for the call only, so the cache's memory
// stays bounded whatever the callers pass.
constexpr std::size_t kCachedPatternLength = 4096;
// Search storage a cached pattern keeps between calls (entries of each of
// its matcher's stacks); a long text's larger needs are freed after it.
constexpr std::size_t kKeptScratch = 1024;

struct Compiled {
    std::string pattern;
    bool accepted = false;
    RegExp re;
};

class PatternCache {
public:
    bool search(const char* text, const char* pattern) {
        const std::size_t length = std::strlen(pattern);
        std::lock_guard<std::mutex> hold(mutex_);
        if (length > kCachedPatternLength) {
            RegExp once;
            return once.Compile(pattern) && once.Search(text) >= 0;
        }
        Compiled& compiled = lookup(std::string_view(pattern, length));
        if (!compiled.accepted) return false;
        const bool found = compiled.re.Search(text) >= 0;
        compiled.re.trimScratch(kKeptScratch);
        return found;
    }

private:
    using Entries = std::list<std::unique_ptr<Compiled>>;

    Compiled& lookup(std::string_view pattern) {
        if (auto found = index_.find(pattern); found != index_.end()) {
            entries_.splice(entries_.begin(), entries_, found->second);
            return *entries_.front();
        }
        if (entries_.size() >= kCachedPatterns) {
            index_.erase(entries_.back()->pattern);
            entries_.pop_back();
        }
        auto compiled = std::make_unique<Compiled>();
        compiled->pattern.assign(pattern);
        compiled->accepted = compiled->re.Compile(compiled->pattern.c_str()) == 1;
        entries_.push_front(std::move(compiled));
        // The key views the entry's own copy of the pattern, which lives as
        // long as the entry.
        index_.emplace(entries_.front()->pattern, entries_.begin());
        return *entries_.front();
    }

    std::mutex mutex_;
    Entries entries_;  // most recently used first
    std::unordered_map<std::string_view, Entries::iterator> index_;
};

// Constructed when the library is loaded, like the other process-wide objects.
PatternCache theCache;

}  // namespace

bool sharedSearch(const char* text, const char* pattern) {
    return theCache.search(text, pattern);
}

}  // namespace pelorin::match
