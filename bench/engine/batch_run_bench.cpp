// The batch run over the corpus mailbox (engine_mailbox.h): every mail of the
// Inbox checked from the last to the first with the fast check, re-check on
// so that each iteration checks all of them, the event loop let in after
// each mail. The four spam folders exist and the judged spam leaves the Inbox
// (it is put back between iterations, untimed), as in the client, which makes
// the spam folders again when they are missing. Counters: mails per second, the
// longest time the event loop waited for its next turn during a run (how
// responsive the program stays), and the spam moved.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/host/batch_run.h"
#include "PelorinOutlook/host/filtering_progress.h"
#include "PelorinOutlook/host/main_module.h"
#include "bench/engine/engine_mailbox.h"
#include "mailclient/model/application.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"

namespace {

namespace model = mailclient::model;
using FolderPtr = std::shared_ptr<model::MAPIFolder>;
using benchengine::putBack;
using benchengine::SpamFolders;
using benchengine::spamFolders;
using benchengine::useSpamFolders;

void BM_BatchRunCorpus(benchmark::State& state) {
    benchengine::Mailbox& box = benchengine::mailbox();
    if (box.entryIds.empty()) return state.SkipWithError("corpus missing");
    box.synthetic.publish();
    const FolderPtr inbox = box.nameSpace->GetDefaultFolder(model::olFolderInbox);
    SpamFolders& spam = spamFolders();
    useSpamFolders(&spam);
    putBack(spam);
    host::OutlookApplication = box.app;
    box.app->Explorers()->Add(inbox)->Activate();
    engine::Option_Filtering_Folder = 0;
    engine::Option_Filtering_SubFolder = vb::False;
    engine::Option_Filtering_Again = vb::True;
    engine::Option_Filtering_ReadMail = vb::True;
    engine::Option_Filtering_Fast = vb::True;
    engine::SetFilterResultSink([](const engine::FilterResultRow&) {});

    // Counts the turns of the event loop and the longest wait for one.
    QElapsedTimer clock;
    qint64 lastTurn = 0, longestWait = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestWait = std::max(longestWait, now - lastTurn);
        lastTurn = now;
    });

    int64_t checked = 0, movedAway = 0;
    for (auto _ : state) {
        state.PauseTiming();
        putBack(spam);
        state.ResumeTiming();
        clock.start();
        lastTurn = 0;
        turns.start();
        host::StartFiltering();
        turns.stop();
        checked += engine::Counters().checked;
        state.PauseTiming();
        movedAway += spam.folders[0]->Items()->Count() + spam.folders[1]->Items()->Count() +
                     spam.folders[2]->Items()->Count() + spam.folders[3]->Items()->Count();
        state.ResumeTiming();
    }
    state.counters["mails/s"] = benchmark::Counter(double(checked), benchmark::Counter::kIsRate);
    state.counters["mails"] = double(checked) / double(state.iterations());
    state.counters["moved"] = double(movedAway) / double(state.iterations());
    state.counters["max_loop_wait_ms"] = double(longestWait) / 1e6;

    putBack(spam);
    useSpamFolders(nullptr);
    box.app->Explorers()->closeAll();
    host::OutlookApplication.reset();
    engine::SetFilterResultSink(nullptr);
}
BENCHMARK(BM_BatchRunCorpus)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
