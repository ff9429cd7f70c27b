/*
 * Keeps the open inspectors in the order they were opened. Each inspector holds its collection
 * only weakly. On its first Close it raises CloseEvent and then asks the collection to drop it.
 */
#include "mailclient/model/inspectors.h"

#include "mailclient/model/model_error.h"

#include <algorithm>

namespace mailclient::model {

std::shared_ptr<Inspector> Inspectors::Item(int index) const {
    if (index < 1 || index > Count()) raiseOutOfBounds(index, Count());
    return open_[std::size_t(index - 1)];
}

std::shared_ptr<Inspector> Inspectors::Add(const std::shared_ptr<model::Item>& item) {
    auto inspector = std::make_shared<Inspector>(weak_from_this(), item);
    open_.push_back(inspector);
    // The signal is queued, so NewInspector handlers run from the event loop after Add has
    // returned and the inspector is already counted.
    QMetaObject::invokeMethod(
        this, [this, inspector] { Q_EMIT NewInspector(inspector); }, Qt::QueuedConnection);
    return inspector;
}

void Inspectors::closed(Inspector* inspector) {
    open_.erase(std::remove_if(open_.begin(), open_.end(),
                               [inspector](const auto& i) { return i.get() == inspector; }),
                open_.end());
}

Inspector::Inspector(std::weak_ptr<Inspectors> inspectors, std::shared_ptr<Item> item)
    : inspectors_(std::move(inspectors)), item_(std::move(item)) {}

void Inspector::Close() {
    if (!open_) return;
    open_ = false;
    Q_EMIT CloseEvent();
    if (auto inspectors = inspectors_.lock()) inspectors->closed(this);
}

}  // namespace mailclient::model
