#include "mailclient/app/mail_watch.h"

#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"

namespace mailclient::app {

namespace {
constexpr int kMaxDepth = 32;
}

MailWatch::MailWatch(std::shared_ptr<model::NameSpace> nameSpace, QObject* parent)
    : QObject(parent), nameSpace_(std::move(nameSpace)) {}

void MailWatch::clear() {
    for (auto& items : watched_) items->disconnect(this);
    watched_.clear();
    folderLists_.clear();
}

void MailWatch::watchAll() {
    // The collections held so far are let go only after the new ones are
    // made, so the model's watches on the folders that stay never lapse.
    const auto previousLists = std::move(folderLists_);
    const auto previousItems = watched_;
    clear();
    try {
        auto stores = nameSpace_->Folders();
        folderLists_.push_back(stores);
        for (int i = 1; i <= stores->Count(); ++i) watchTree(stores->Item(i), 0);
    } catch (const std::exception&) {
        // What could be read is watched.
    }
}

void MailWatch::watchTree(const std::shared_ptr<model::MAPIFolder>& folder, int depth) {
    if (depth > kMaxDepth) return;
    if (depth > 0 && folder->DefaultItemType() == 0) {
        auto items = folder->Items();
        std::weak_ptr<model::MAPIFolder> weakFolder = folder;
        connect(items.get(), &model::Items::ItemAdd, this,
                [this, weakFolder](std::shared_ptr<model::Item> item) {
                    if (auto f = weakFolder.lock()) Q_EMIT mailArrived(f, item);
                });
        watched_.push_back(items);
    }
    auto children = folder->Folders();
    folderLists_.push_back(children);
    for (int i = 1; i <= children->Count(); ++i) watchTree(children->Item(i), depth + 1);
}

}  // namespace mailclient::app
