/*
 * Explorers keeps open explorers in opening order plus a weak pointer to the active one, and each
 * Explorer reaches back through a weak pointer. Add and Activate queue their signals, so handlers
 * run on a later event-loop pass after the caller has the explorer; Close emits synchronously,
 * then drops temporary bars, then leaves the collection.
 */
#include "mailclient/model/explorers.h"

#include "mailclient/model/application.h"
#include "mailclient/model/command_bars.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/session.h"

#include <algorithm>

namespace mailclient::model {

Selection::Selection(std::vector<std::shared_ptr<model::Item>> items) : items_(std::move(items)) {}

std::shared_ptr<model::Item> Selection::Item(int index) const {
    if (index < 1 || index > Count()) raiseOutOfBounds(index, Count());
    return items_[std::size_t(index - 1)];
}

Explorers::Explorers(Application* application) : application_(application) {}

std::shared_ptr<Explorer> Explorers::Item(int index) const {
    if (index < 1 || index > Count()) raiseOutOfBounds(index, Count());
    return open_[std::size_t(index - 1)];
}

std::shared_ptr<Explorer> Explorers::Add(const std::shared_ptr<MAPIFolder>& folder, int) {
    auto explorer = std::make_shared<Explorer>(weak_from_this(), folder);
    open_.push_back(explorer);
    // The lambda holds explorer alive until NewExplorer is delivered; with this as context, the
    // queued call is dropped if the collection is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, explorer] { Q_EMIT NewExplorer(explorer); }, Qt::QueuedConnection);
    return explorer;
}

std::shared_ptr<Explorer> Explorers::active() const {
    auto a = active_.lock();
    // A closed explorer counts as no active explorer even while the weak pointer still reaches it.
    return a && a->isOpen() ? a : nullptr;
}

void Explorers::activated(const std::shared_ptr<Explorer>& explorer) {
    active_ = explorer;
}

void Explorers::closed(Explorer* explorer) {
    auto it = std::find_if(open_.begin(), open_.end(),
                           [explorer](const auto& e) { return e.get() == explorer; });
    if (it == open_.end()) return;
    auto keep = *it;  // alive until the Close handlers ran
    open_.erase(it);
    if (active_.lock().get() == explorer) {
        active_.reset();
        // When the active one closes, the most recently opened remaining explorer becomes active;
        // with none left, there is none.
        if (!open_.empty()) active_ = open_.back();
    }
}

void Explorers::closeAll() {
    while (!open_.empty()) open_.back()->Close();
}

Explorer::Explorer(std::weak_ptr<model::Explorers> explorers, std::shared_ptr<MAPIFolder> folder)
    : explorers_(std::move(explorers)), folder_(std::move(folder)) {}

Explorer::~Explorer() = default;

QString Explorer::Caption() const {
    return folder_ ? folder_->Name() : QString();
}

void Explorer::setCurrentFolder(const std::shared_ptr<MAPIFolder>& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    // Switching folders empties the selection; setting the same folder emits no FolderSwitch.
    selection_.clear();
    Q_EMIT FolderSwitch();
}

std::shared_ptr<model::Selection> Explorer::Selection() const {
    // Each call returns a new snapshot, so a later setSelection leaves a Selection already handed
    // out unchanged.
    return std::make_shared<model::Selection>(selection_);
}

void Explorer::setSelection(std::vector<std::shared_ptr<Item>> items) {
    selection_ = std::move(items);
}

std::shared_ptr<model::CommandBars> Explorer::CommandBars() {
    if (!open_) raise(kOperationFailed, QStringLiteral("탐색기 창이 닫혔습니다."));
    if (!bars_) {
        ModelServices* services = nullptr;
        if (auto explorers = explorers_.lock())
            if (Application* app = explorers->application()) services = &app->session().services();
        bars_ = std::make_shared<model::CommandBars>(services);
    }
    return bars_;
}

void Explorer::Activate() {
    if (!open_) raise(kOperationFailed, QStringLiteral("탐색기 창이 닫혔습니다."));
    // The collection marks it active before the queued ActivateEvent, and self keeps it alive
    // until then.
    if (auto explorers = explorers_.lock()) explorers->activated(shared_from_this());
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        this, [self] { Q_EMIT self->ActivateEvent(); }, Qt::QueuedConnection);
}

void Explorer::Close() {
    if (!open_) return;
    // Set false first so a Close from a CloseEvent handler returns early; self keeps the explorer
    // alive after closed() erases the collection's pointer.
    open_ = false;
    auto self = shared_from_this();
    Q_EMIT CloseEvent();
    if (bars_) bars_->discardTemporary();
    if (auto explorers = explorers_.lock()) explorers->closed(this);
}

}  // namespace mailclient::model
