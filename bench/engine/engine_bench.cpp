// CheckMail over the corpus mailbox (engine_mailbox.h) with its realistic
// load of lists and rules and no spam folders, so that no mail is moved and
// every iteration sees the same mailbox. Each mail is got by its EntryID,
// opened with the message reader, checked and released, as a batch run does;
// no item object outlives its check, so nothing parsed for one iteration is
// reused by the next. The verdict's marks are written as always. The batch
// run over the same mailbox (batch_run_bench.cpp) runs in the same program,
// so the two are measured side by side.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/check_result.h"
#include "bench/engine/engine_mailbox.h"
#include "mailclient/model/name_space.h"
#include "platform/core/paths.h"

namespace fs = std::filesystem;
using namespace engine;
using benchengine::Mailbox;
using benchengine::mailbox;
using benchengine::root;

namespace {

void BM_CheckMailCorpus(benchmark::State& state) {
    Mailbox& box = mailbox();
    if (box.entryIds.empty()) return state.SkipWithError("corpus missing");
    const bool isNewMail = state.range(0) != 0;
    SetFilterResultSink([](const FilterResultRow&) {});
    int64_t spam = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        for (const QString& entryId : box.entryIds) {
            PLMapiMessage reader;
            if (!reader.GetMailInfo(box.nameSpace->GetItemFromID(entryId))) continue;
            spam += CheckMail(reader, isNewMail);
            reader.ReleaseMailInfo();
        }
    }
    const double mails = double(box.entryIds.size()) * double(state.iterations());
    state.counters["mails/s"] = benchmark::Counter(mails, benchmark::Counter::kIsRate);
    state.counters["mails"] = double(box.entryIds.size());
    state.counters["cpu_us/mail"] =
        1e6 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC / std::max(mails, 1.0);
    state.counters["spam"] = double(spam) / double(state.iterations());
}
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
    platform::paths::setHome(root() / "home");
    setenv("PELORIN_HOME", (root() / "home").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(root(), ec);
    return 0;
}
