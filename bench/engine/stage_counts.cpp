#include "bench/engine/stage_counts.h"

#include <algorithm>

#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/special_filter.h"

namespace benchengine {

using namespace engine;

FilterResultSinkScope StageCounts::count() {
    return FilterResultSinkScope([this](const FilterResultRow& row) { add(row); });
}

void StageCounts::add(const FilterResultRow& row) {
    const QString& name = row.filterName;
    if (name.isEmpty())
        ++undecided;
    else if (name == kSpammerListFilter)
        ++spammers;
    else if (name == kPassRuleFilter)
        ++passRules;
    else if (name == kFriendListFilter)
        ++friends;
    else if (name == kBlockRuleFilter)
        ++blockRules;
    // The special filter passes a sender of the same exchange (an address
    // with '/') before the rules; its other filters judge spam after them.
    else if (name == kSpecialFilter)
        ++(row.comment == kSameExchangeComment ? exchangePass : special);
    // Both online stages have one name; a black-list hit names the entry (an
    // address or "@domain"), an online rule its word, which has no '@' in the
    // benchmarks' rules.
    else if (name == kOnlineFilter)
        ++(row.comment.contains(u'@') ? blackList : onlineRules);
}

void StageCounts::report(benchmark::State& state) const {
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["spammers"] = double(spammers) / n;
    state.counters["exchange_pass"] = double(exchangePass) / n;
    state.counters["pass_rules"] = double(passRules) / n;
    state.counters["friends"] = double(friends) / n;
    state.counters["block_rules"] = double(blockRules) / n;
    state.counters["special"] = double(special) / n;
    state.counters["black_list"] = double(blackList) / n;
    state.counters["online_rules"] = double(onlineRules) / n;
    state.counters["undecided"] = double(undecided) / n;
}

}  // namespace benchengine
