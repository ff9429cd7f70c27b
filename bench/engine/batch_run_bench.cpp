// The batch run over the corpus mailbox (engine_mailbox.h): every mail of the
// Inbox checked from the last to the first with the fast check, re-check on
// so that each iteration checks all of them, the event loop let in after
// each mail. With moves on the four spam folders exist and the judged spam
// leaves the Inbox (it is put back between iterations, untimed); with moves
// off there are none and nothing moves. Counters: mails per second, the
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

struct SpamFolders {
    FolderPtr folders[4];
};

// The four spam folders beside the Inbox, made once.
SpamFolders& spamFolders(const FolderPtr& inbox) {
    static SpamFolders made = [&] {
        auto top = std::dynamic_pointer_cast<model::MAPIFolder>(inbox->Parent());
        SpamFolders f;
        f.folders[0] = top->Folders()->Add(engine::kDefaultSpamFolderName);
        f.folders[1] = top->Folders()->Add(engine::kAdvSpamFolderName);
        f.folders[2] = top->Folders()->Add(engine::kAdultSpamFolderName);
        f.folders[3] = top->Folders()->Add(engine::kVirusSpamFolderName);
        return f;
    }();
    return made;
}

void useSpamFolders(const SpamFolders* f) {
    engine::DefaultSpamFolder = f ? f->folders[0] : nullptr;
    engine::AdvSpamFolder = f ? f->folders[1] : nullptr;
    engine::AdultSpamFolder = f ? f->folders[2] : nullptr;
    engine::VirusSpamFolder = f ? f->folders[3] : nullptr;
}

// Moves what the last run moved away back into the Inbox.
int putBack(const SpamFolders& f, const FolderPtr& inbox) {
    int moved = 0;
    for (const FolderPtr& folder : f.folders) {
        auto items = folder->Items();
        for (int i = items->Count(); i >= 1; --i, ++moved) items->Item(i)->Move(inbox);
    }
    return moved;
}

void BM_BatchRunCorpus(benchmark::State& state) {
    benchengine::Mailbox& box = benchengine::mailbox();
    if (box.entryIds.empty()) return state.SkipWithError("corpus missing");
    const bool moves = state.range(0) != 0;
    box.synthetic.publish();
    const FolderPtr inbox = box.nameSpace->GetDefaultFolder(model::olFolderInbox);
    SpamFolders& spam = spamFolders(inbox);
    useSpamFolders(moves ? &spam : nullptr);
    putBack(spam, inbox);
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
        putBack(spam, inbox);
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

    putBack(spam, inbox);
    useSpamFolders(nullptr);
    box.app->Explorers()->closeAll();
    host::OutlookApplication.reset();
    engine::SetFilterResultSink(nullptr);
}
BENCHMARK(BM_BatchRunCorpus)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"moves"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
