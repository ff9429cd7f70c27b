#include "PelorinOutlook/engine/hit_count_saves.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "PelorinCommon/list_file_writer.h"
#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "platform/vb/skip_errors.h"

namespace engine {
namespace {

int unsaved = 0;
std::unique_ptr<QTimer> saveTimer;

void startSaveTimer() {
    // Without an event loop (a tool judging mail) only the batch writes.
    if (!QCoreApplication::instance()) return;
    if (!saveTimer) {
        saveTimer = std::make_unique<QTimer>();
        saveTimer->setSingleShot(true);
        saveTimer->setInterval(kHitCountSaveDelayMs);
        QObject::connect(saveTimer.get(), &QTimer::timeout, [] { SaveHitCounts(); });
    }
    if (!saveTimer->isActive()) saveTimer->start();
}

}  // namespace

void NoteHitCounted() {
    if (++unsaved >= kHitCountSaveBatch)
        SaveHitCounts();
    else
        startSaveTimer();
}

void SaveHitCounts() {
    if (saveTimer) saveTimer->stop();
    if (unsaved == 0) return;
    unsaved = 0;
    // The online lists' counts are not kept across runs; the user's are.
    // Written in the background: judging does not wait for the disk.
    vb::SkipErrors([] {
        if (UserEmailList) UserEmailList->SaveEmailFileInBackground();
    });
    vb::SkipErrors([] {
        if (UserFilterList) UserFilterList->SaveFilterFileInBackground();
    });
}

void EndHitCountSaves() {
    saveTimer.reset();
    unsaved = 0;
    pelorin::records::waitForBackgroundWrites();
}

}  // namespace engine
