// CheckMail over the corpus mailbox (engine_mailbox.h) with a load of lists
// and rules: BM_CheckMailCorpus with the synthetic load (nearly every mail
// goes through the full scan), BM_CheckMailMix with the corpus mix (every
// stage decides some mails). The counters say how many mails each stage
// decided per iteration. Each mail is got by its EntryID, opened with the
// message reader, checked and released, as a batch run does; no item object
// outlives its check, so nothing parsed for one iteration is reused by the
// next. The verdict is applied as always: judged spam is moved into the spam
// folders with its marks, other mail is marked where it lies; the spam is put
// back into the Inbox between iterations (untimed), so that every iteration
// sees the same mailbox. The batch run over the same mailbox
// (batch_run_bench.cpp) runs in the same program, so the two are measured
// side by side.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/verdict_batch.h"
#include "bench/engine/corpus_mix.h"
#include "bench/engine/engine_mailbox.h"
#include "bench/engine/stage_counts.h"
#include "mailclient/model/name_space.h"
#include "platform/core/paths.h"

namespace fs = std::filesystem;
using namespace engine;
using benchengine::Mailbox;
using benchengine::mailbox;
using benchengine::root;

namespace {

void checkEveryMail(benchmark::State& state, benchengine::Lists& lists) {
    Mailbox& box = mailbox();
    if (box.entryIds.empty()) return state.SkipWithError("corpus missing");
    const bool isNewMail = state.range(0) != 0;
    lists.publish();
    benchengine::SpamFolders& spamFolders = benchengine::spamFolders();
    benchengine::useSpamFolders(&spamFolders);
    benchengine::putBack(spamFolders);
    benchengine::StageCounts stages;
    auto counting = stages.count();
    int64_t spam = 0;
    std::clock_t cpuUsed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchengine::putBack(spamFolders);
        state.ResumeTiming();
        const std::clock_t cpuStart = std::clock();
        {
            // As the client's runs do: the verdicts are applied in batches.
            VerdictBatch verdicts;
            for (const QString& entryId : box.entryIds) {
                PLMapiMessage reader;
                if (!reader.GetMailInfo(box.nameSpace->GetItemFromID(entryId))) continue;
                spam += CheckMail(reader, isNewMail);
                reader.ReleaseMailInfo();
            }
        }
        cpuUsed += std::clock() - cpuStart;
    }
    const double mails = double(box.entryIds.size()) * double(state.iterations());
    state.counters["mails/s"] = benchmark::Counter(mails, benchmark::Counter::kIsRate);
    state.counters["mails"] = double(box.entryIds.size());
    state.counters["cpu_us/mail"] = 1e6 * double(cpuUsed) / CLOCKS_PER_SEC / std::max(mails, 1.0);
    state.counters["spam"] = double(spam) / double(state.iterations());
    stages.report(state);
    benchengine::putBack(spamFolders);
    benchengine::useSpamFolders(nullptr);
    box.synthetic.publish();
}

void BM_CheckMailCorpus(benchmark::State& state) {
    checkEveryMail(state, mailbox().synthetic);
}

// The special filters the mix turns on, for the benchmark's run.
class SpecialFilters {
public:
    explicit SpecialFilters(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            if (VbBool* option = find(name)) {
                saved_.push_back({option, *option});
                *option = vb::True;
            }
        }
    }
    ~SpecialFilters() {
        for (auto [option, value] : saved_) *option = value;
    }

private:
    static VbBool* find(const std::string& name) {
        if (name == "NoSubject") return &Option_SFilter_NoSubject;
        if (name == "FileExist") return &Option_SFilter_FileExist;
        if (name == "Japanese") return &Option_SFilter_Japanese;
        if (name == "Chinese") return &Option_SFilter_Chinese;
        return nullptr;
    }
    std::vector<std::pair<VbBool*, VbBool>> saved_;
};

void BM_CheckMailMix(benchmark::State& state) {
    Mailbox& box = mailbox();
    SpecialFilters special(box.mix.specialFilters);
    checkEveryMail(state, box.corpus);
}
BENCHMARK(BM_CheckMailMix)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"new"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

BENCHMARK(BM_CheckMailCorpus)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"new"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    // --export-mix=FILE writes the corpus mix for the peers' scripts and ends.
    for (int i = 1; i < argc; ++i) {
        const char* flag = "--export-mix=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) != 0) continue;
        const auto mails = benchengine::readCorpus();
        if (mails.empty()) {
            std::cerr << "corpus missing\n";
            return 1;
        }
        benchengine::writeMix(benchengine::corpusMix(mails), argv[i] + std::strlen(flag));
        return 0;
    }
    platform::paths::setHome(root() / "home");
    setenv("PELORIN_HOME", (root() / "home").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(root(), ec);
    return 0;
}
