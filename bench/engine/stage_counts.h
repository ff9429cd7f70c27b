// Counts the mails each stage of the check decided, from the result rows the
// verdicts hand to the result-list sink, and puts them into a benchmark's
// counters (per iteration), so that a run that decides nothing shows it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "PelorinOutlook/engine/check_result.h"

namespace benchengine {

struct StageCounts {
    int64_t spammers = 0, exchangePass = 0, passRules = 0, friends = 0, blockRules = 0, special = 0,
            blackList = 0, onlineRules = 0, undecided = 0;

    // Installs a sink that counts into this object while the scope lives.
    engine::FilterResultSinkScope count();
    void add(const engine::FilterResultRow& row);
    // Adds the counts divided by `iterations` to the state's counters.
    void report(benchmark::State& state) const;
};

}  // namespace benchengine
