// Lookup tables for one address list, so that a check finds the first entry
// that takes the sender by hashing instead of testing every entry. Built
// from the list's records and rebuilt when the list's revision changes.
//
// An entry is one pattern, or two alternatives around its first comma
// ("address, name"; each trimmed, an empty one ignored). A pattern "@domain"
// (longer than "@") hits when the sender's name or address contains it; any
// other pattern hits when it equals the whole name or address. Letter case
// is ignored; a blank name or address hits nothing.
#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class PelorinEmail;

namespace engine {

class AddressListIndex {
public:
    // The index of `list` at its current revision (kept per list and thread).
    static const AddressListIndex& of(const PelorinEmail& list);

    explicit AddressListIndex(const PelorinEmail& list);

    // Position of the first live entry of `flag` that hits the sender, or -1.
    int16_t firstHit(uint8_t flag, const QString& fromName, const QString& fromEmail) const;

private:
    // Folded pattern -> the first position that has it, per flag.
    struct Tables {
        QHash<QString, int16_t> whole;
        QHash<QString, int16_t> domains;
        std::vector<qsizetype> domainLengths;  // distinct, ascending
    };
    void add(uint8_t flag, const QString& pattern, int16_t number);
    static void firstHitIn(const Tables& tables, const QString& folded, int16_t& best);

    std::map<uint8_t, Tables> byFlag_;
    uint64_t revision_ = 0;
};

}  // namespace engine
