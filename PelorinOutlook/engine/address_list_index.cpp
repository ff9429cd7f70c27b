/*
 * Builds per-flag hash tables over an address list's live entries so that finding the first entry
 * that takes a sender costs a few lookups instead of a walk over every entry. The constructor
 * splits each entry around its first comma, files "@domain" patterns apart from whole patterns,
 * and keeps the distinct domain lengths in ascending order. firstHit looks up the folded name and
 * address whole, then tries each domain length at every "@" in them. `of` keeps one index per list
 * object and thread, and rebuilds it when the list's revision no longer matches the one it was
 * built at.
 */
#include "PelorinOutlook/engine/address_list_index.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinOutlook/engine/matchable_text.h"
#include "platform/vb/vb.h"

namespace engine {
namespace {

bool isBlank(const QString& value) {
    for (QChar c : value)
        if (c != u' ') return false;
    return true;
}

struct CachedIndex {
    uint64_t revision = 0;
    std::unique_ptr<AddressListIndex> index;
};

}  // namespace

const AddressListIndex& AddressListIndex::of(const PelorinEmail& list) {
    // Revisions are unique across lists, so a list made later at the same
    // address never finds an older list's index.
    thread_local std::unordered_map<const PelorinEmail*, CachedIndex> cache;
    // operator[] makes an empty slot on a list's first use; its null index forces a build below.
    CachedIndex& slot = cache[&list];
    if (!slot.index || slot.revision != list.Revision()) {
        slot.index = std::make_unique<AddressListIndex>(list);
        slot.revision = list.Revision();
    }
    return *slot.index;
}

AddressListIndex::AddressListIndex(const PelorinEmail& list) {
    // The position number stays the entry's place in the list even when deleted entries are
    // skipped, so hits report list positions.
    for (int16_t number = 0; number < list.DataCount(); ++number) {
        const EmailData& entry = list.DataAt(number);
        if (entry.Del != vb::False) continue;
        const qsizetype comma = entry.Email.indexOf(u',');
        if (comma < 0) {
            add(entry.Flag, entry.Email, number);
            continue;
        }
        // Everything after the first comma is the second alternative.
        const QString first = vb::Trim(entry.Email.left(comma));
        const QString second = vb::Trim(entry.Email.mid(comma + 1));
        if (!first.isEmpty()) add(entry.Flag, first, number);
        if (!second.isEmpty()) add(entry.Flag, second, number);
    }
    // Sorted and deduplicated so that firstHitIn can stop at the first length that runs past the
    // value's end; lengths {8, 12, 8} become {8, 12}.
    for (auto& [flag, tables] : byFlag_) {
        std::sort(tables.domainLengths.begin(), tables.domainLengths.end());
        tables.domainLengths.erase(
            std::unique(tables.domainLengths.begin(), tables.domainLengths.end()),
            tables.domainLengths.end());
    }
}

void AddressListIndex::add(uint8_t flag, const QString& pattern, int16_t number) {
    Tables& tables = byFlag_[flag];
    const QString folded = FoldLetterCase(pattern);
    // A bare "@" is filed as a whole pattern, so it hits only a name or address that is exactly
    // "@".
    const bool domain = pattern.startsWith(u'@') && pattern.size() > 1;
    // Positions only grow, so the first entry that has a pattern keeps it.
    QHash<QString, int16_t>& table = domain ? tables.domains : tables.whole;
    if (!table.contains(folded)) table.insert(folded, number);
    if (domain) tables.domainLengths.push_back(folded.size());
}

void AddressListIndex::firstHitIn(const Tables& tables, const QString& folded, int16_t& best) {
    auto take = [&best](int16_t number) {
        // Keeps the smallest position seen, so the earlier entry wins whether it came from the
        // whole table or the domain table; -1 means no hit yet.
        if (best < 0 || number < best) best = number;
    };
    if (auto it = tables.whole.constFind(folded); it != tables.whole.cend()) take(*it);
    if (tables.domains.isEmpty()) return;
    // A contained "@domain" begins at one of the value's "@".
    const QStringView text(folded);
    for (qsizetype at = text.indexOf(u'@'); at >= 0; at = text.indexOf(u'@', at + 1)) {
        for (qsizetype length : tables.domainLengths) {
            if (at + length > text.size()) break;
            auto it = tables.domains.constFind(text.mid(at, length).toString());
            if (it != tables.domains.cend()) take(*it);
        }
    }
}

int16_t AddressListIndex::firstHit(uint8_t flag, const QString& fromName,
                                   const QString& fromEmail) const {
    const auto found = byFlag_.find(flag);
    if (found == byFlag_.end()) return -1;
    int16_t best = -1;
    // Name and address feed the same best, so the result is the lowest position hit by either of
    // them.
    for (const QString* value : {&fromName, &fromEmail})
        if (!isBlank(*value)) firstHitIn(found->second, FoldLetterCase(*value), best);
    return best;
}

}  // namespace engine
