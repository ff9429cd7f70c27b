#include "PelorinOutlook/engine/rule_list_plan.h"

#include <unordered_map>

#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/matchable_text.h"
#include "platform/vb/vb.h"

namespace engine {
namespace {

// The words of every list prepared on this thread. It only grows (a word
// no longer in any list stays), and it lives as long as the thread, so the
// plans' words can point at it.
WordSet& sharedWords() {
    thread_local WordSet words;
    return words;
}

struct CachedPlan {
    uint64_t revision = 0;
    std::unique_ptr<RuleListPlan> plan;
};

}  // namespace

std::vector<int16_t> PropertyCodes(const QString& properties) {
    std::vector<int16_t> codes;
    if (properties.isEmpty()) return codes;
    for (QStringView piece : QStringView(properties).split(u',')) {
        bool numeric = false;
        const int code = piece.trimmed().toInt(&numeric);
        if (!numeric || code < INT16_MIN || code > INT16_MAX) continue;
        codes.push_back(int16_t(code));
    }
    return codes;
}

const RuleListPlan& RuleListPlan::of(const PelorinFilter& list) {
    // Revisions are unique across lists, so a list made later at the same
    // address never finds an older list's plan.
    thread_local std::unordered_map<const PelorinFilter*, CachedPlan> cache;
    CachedPlan& slot = cache[&list];
    if (!slot.plan || slot.revision != list.Revision()) {
        slot.plan = std::make_unique<RuleListPlan>(list);
        slot.revision = list.Revision();
    }
    return *slot.plan;
}

RuleListPlan::RuleListPlan(const PelorinFilter& list) {
    rules_.reserve(size_t(list.DataCount()));
    for (int16_t number = 0; number < list.DataCount(); ++number) {
        const FilterDataType& record = list.DataAt(number);
        if (record.Del != vb::False) continue;
        PlannedRule rule;
        rule.number = number;
        rule.kind = record.Filter;
        rule.grade = record.Grade;
        rule.codes = PropertyCodes(record.Property);
        rule.condition = record.Condition;
        rule.word = prepare(record.Word, rule.condition);
        rule.expand = record.Expand != vb::False;
        rule.codes2 = PropertyCodes(record.Property2);
        rule.condition2 = record.Condition2;
        rule.word2 = prepare(record.Word2, rule.condition2);
        rules_.push_back(std::move(rule));
    }
}

RuleWord RuleListPlan::prepare(const QString& word, int16_t condition) {
    RuleWord prepared = LooseRuleWord(word);
    if (condition == CondContains) {
        prepared.set = &sharedWords();
        prepared.id = sharedWords().add(prepared.folded);
    }
    return prepared;
}

}  // namespace engine
