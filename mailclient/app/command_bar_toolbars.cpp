/*
 * Keeps one CommandBarToolbar for each bar of a command-bar collection on a main window: bars
 * present at construction are shown at once, BarAdded adds one, BarDeleted dismisses the matching
 * one, and stop disconnects from the collection and detaches every toolbar, leaving them as they
 * are.
 */
#include "mailclient/app/command_bar_toolbars.h"

#include "mailclient/app/command_bar_toolbar.h"
#include "mailclient/model/command_bars.h"

#include <QMainWindow>
#include <QToolBar>
#include <algorithm>

namespace mailclient::app {

CommandBarToolbars::CommandBarToolbars(QMainWindow* window,
                                       const std::shared_ptr<model::CommandBars>& bars)
    : QObject(window), window_(window) {
    // With no collection nothing is shown and bars_ stays empty, so stop only detaches.
    if (!bars) return;
    bars_ = bars;
    connect(bars.get(), &model::CommandBars::BarAdded, this, &CommandBarToolbars::barAdded);
    connect(bars.get(), &model::CommandBars::BarDeleted, this, &CommandBarToolbars::barDeleted);
    // Item is indexed from 1 to Count.
    for (int i = 1; i <= bars->Count(); ++i) barAdded(bars->Item(i));
}

CommandBarToolbars::~CommandBarToolbars() = default;

void CommandBarToolbars::stop() {
    if (auto bars = bars_.lock()) disconnect(bars.get(), nullptr, this, nullptr);
    for (CommandBarToolbar* shown : shown_) shown->detach();
}

QToolBar* CommandBarToolbars::toolbar(const QString& name) const {
    for (CommandBarToolbar* shown : shown_)
        if (auto bar = shown->bar(); bar && !bar->isDeleted() && bar->Name() == name)
            return shown->toolbar();
    return nullptr;
}

void CommandBarToolbars::barAdded(const std::shared_ptr<model::CommandBar>& bar) {
    shown_.push_back(new CommandBarToolbar(window_, bar, this));
}

void CommandBarToolbars::barDeleted(const std::shared_ptr<model::CommandBar>& bar) {
    auto it = std::find_if(shown_.begin(), shown_.end(), [&](CommandBarToolbar* shown) {
        // The match uses the address saved at construction, so it works even where the toolbar's
        // weak_ptr no longer locks.
        return shown->barAddress() == bar.get();
    });
    if (it == shown_.end()) return;
    CommandBarToolbar* shown = *it;
    // Erased before dismiss, so toolbar() and stop no longer reach it while its deletion is
    // pending.
    shown_.erase(it);
    shown->dismiss();
}

}  // namespace mailclient::app
