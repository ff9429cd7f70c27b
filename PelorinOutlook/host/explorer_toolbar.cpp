// PelorinMain's toolbar on the explorer window: the bar "Pelorin" made on one
// explorer at a time and removed when it moves to another.
#include <exception>

#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/host/skip_errors.h"
#include "mailclient/model/command_bars.h"
#include "mailclient/model/explorers.h"
#include "platform/vb/vb.h"

namespace host {
namespace {

namespace model = mailclient::model;

}  // namespace

void PelorinMain::MakeExplorerCommandBar(const std::shared_ptr<model::Explorer>& Exp) {
    BackupClipboard();
    SkipErrors([&] {
        plMenuBar =
            Exp->CommandBars()->Add(QStringLiteral("Pelorin"), model::msoBarTop, false, true);
    });
    SkipErrors([&] {
        plMenuBar->setVisible(true);
        plMenuBar->setEnabled(true);
    });
    RestoreClipboard();
}

void PelorinMain::RemoveExplorerCommandBar() {
    SkipErrors([&] {
        if (!plMenuBar) return;
        auto controls = plMenuBar->Controls();
        for (int i = controls->Count(); i >= 1; --i) controls->Item(i)->Delete();
        plMenuBar->Delete();
    });
    plMenuBar.reset();
}

void PelorinMain::EnableToolbar(bool enabled) {
    if (plMenuBar) plMenuBar->setEnabled(enabled);
}

}  // namespace host
