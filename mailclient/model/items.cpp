#include "mailclient/model/items.h"

#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/session.h"

namespace mailclient::model {

Items::Items(std::shared_ptr<Session> session, std::shared_ptr<MAPIFolder> folder,
             std::optional<RestrictFilter> filter)
    : session_(std::move(session)), folder_(std::move(folder)), filter_(std::move(filter)) {}

const std::string& Items::folderId() const {
    return folder_->entryId();
}

bool Items::accepts(const store::MessageInfo& info) {
    if (!filter_) return true;
    std::string mileage;
    try {
        mileage = session_->profile().mileage(info.entryId);
    } catch (const std::exception&) {
        return false;
    }
    return filter_->matches(!info.seen, mileage);
}

const std::vector<store::MessageInfo>& Items::list() {
    uint64_t generation = session_->generation(folderId());
    if (listGeneration_ == generation && listGeneration_ != 0) return list_;
    auto all = fromStore([&] { return session_->profile().messages(folderId()); });
    if (filter_) {
        auto mileages = fromStore([&] { return session_->profile().mileages(folderId()); });
        list_.clear();
        for (auto& m : all) {
            auto it = mileages.find(m.entryId);
            if (filter_->matches(!m.seen, it == mileages.end() ? std::string() : it->second))
                list_.push_back(std::move(m));
        }
    } else {
        list_ = std::move(all);
    }
    // Reading the folder may itself have found changes; take the generation after it.
    listGeneration_ = session_->generation(folderId());
    return list_;
}

int Items::Count() {
    return int(list().size());
}

std::shared_ptr<model::Item> Items::Item(int index) {
    const auto& items = list();
    if (index < 1 || index > int(items.size())) raiseOutOfBounds(index, int(items.size()));
    return session_->itemObject(items[std::size_t(index - 1)]);
}

void Items::Remove(int index) {
    Item(index)->Delete();
}

std::shared_ptr<Items> Items::Restrict(const QString& filter) {
    RestrictFilter parsed = RestrictFilter::parse(filter);
    auto restricted = std::make_shared<Items>(session_, folder_, std::move(parsed));
    session_->watchItems(restricted);
    return restricted;
}

std::shared_ptr<model::Item> Items::GetFirst() {
    cursor_ = 0;
    return GetNext();
}

std::shared_ptr<model::Item> Items::GetNext() {
    const auto& items = list();
    if (cursor_ >= int(items.size())) return nullptr;
    return session_->itemObject(items[std::size_t(cursor_++)]);
}

}  // namespace mailclient::model
