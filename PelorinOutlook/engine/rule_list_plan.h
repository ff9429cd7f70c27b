// One rule list prepared for the check: the live rules in list order with
// their property codes parsed and their words folded, and their "contains"
// words gathered into the thread's word set, which every list shares so
// that a mail text is searched once for the words of all lists. Built from the list's records
// and rebuilt when the list's revision changes, so that a check copies no
// record and parses no property text.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PelorinOutlook/engine/rule_word.h"
#include "PelorinOutlook/engine/word_set.h"

class PelorinFilter;

namespace engine {

struct PlannedRule {
    int16_t number = 0;  // position in the list
    uint8_t kind = 0;
    uint8_t grade = 0;
    // The numeric pieces of the comma-joined property texts, in order.
    std::vector<int16_t> codes;
    RuleWord word;
    int16_t condition = 0;
    bool expand = false;  // the second part applies too
    std::vector<int16_t> codes2;
    RuleWord word2;
    int16_t condition2 = 0;
};

class RuleListPlan {
public:
    // The plan of `list` at its current revision (kept per list and thread).
    static const RuleListPlan& of(const PelorinFilter& list);

    explicit RuleListPlan(const PelorinFilter& list);
    RuleListPlan(const RuleListPlan&) = delete;
    RuleListPlan& operator=(const RuleListPlan&) = delete;

    const std::vector<PlannedRule>& rules() const { return rules_; }

private:
    RuleWord prepare(const QString& word, int16_t condition);

    std::vector<PlannedRule> rules_;
};

// The numeric pieces of a comma-joined property text, as the check reads
// them: each piece trimmed, pieces that are not an Integer skipped.
std::vector<int16_t> PropertyCodes(const QString& properties);

}  // namespace engine
