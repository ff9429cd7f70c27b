/*
 * Gives the messages of one folder by position, optionally restricted by a filter on the unread
 * state and the mileage. The listing comes from list(), which reads the folder again only when the
 * session's generation for that folder differs from the one recorded at the last read. Between
 * reads, the list hooks, reachable by Session as a friend, patch the listing in place. Item and
 * GetNext turn listed records into item objects through the session.
 */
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
    // A mileage that cannot be read counts as not matching instead of raising.
    try {
        mileage = session_->profile().mileage(info.entryId);
    } catch (const std::exception&) {
        return false;
    }
    return filter_->matches(!info.seen, mileage);
}

bool Items::listIsCurrent() {
    // A generation of 0 marks a listing that was never read or was given up, so such a listing is
    // never current.
    return listGeneration_ != 0 && listGeneration_ == session_->generation(folderId());
}

ItemListing& Items::list() {
    if (listIsCurrent()) return list_;
    auto all = fromStore([&] { return session_->profile().messages(folderId()); });
    if (filter_) {
        // The marks are read for the whole folder at once, and a message without a mark is matched
        // with an empty mileage.
        auto mileages = fromStore([&] { return session_->profile().mileages(folderId()); });
        std::vector<store::MessageInfo> kept;
        for (auto& m : all) {
            auto it = mileages.find(m.entryId);
            if (filter_->matches(!m.seen, it == mileages.end() ? std::string() : it->second))
                kept.push_back(std::move(m));
        }
        list_.assign(std::move(kept));
    } else {
        list_.assign(std::move(all));
    }
    // Reading the folder may itself have found changes; take the generation after it.
    listGeneration_ = session_->generation(folderId());
    return list_;
}

void Items::startListing(std::vector<store::MessageInfo> messages) {
    // A restricted collection also needs the marks; it reads for itself.
    if (filter_) return;
    list_.assign(std::move(messages));
    listGeneration_ = session_->generation(folderId());
}

void Items::listRemoved(const std::string& entryId) {
    // A stale listing is left alone, because the next list() reads the folder anyway.
    if (listIsCurrent()) list_.remove(entryId);
}

void Items::listAppended(const store::MessageInfo& info) {
    if (listIsCurrent() && accepts(info)) list_.append(info);
}

void Items::listChanged(const store::MessageInfo& info) {
    if (!listIsCurrent()) return;
    store::MessageInfo* listed = list_.find(info.entryId);
    if (listed) *listed = info;
    if (!filter_) return;
    const bool wanted = accepts(info);
    // Take a filter that wants unread mails. Marking a listed unread mail read removes it here.
    // Marking an unlisted read mail unread sets the generation to 0, so the next Count reads the
    // folder again.
    if (listed && !wanted) {
        list_.remove(info.entryId);
    } else if (!listed && wanted) {
        // Its place among the others is not known here: read the folder again.
        listGeneration_ = 0;
    }
}

int Items::Count() {
    return list().size();
}

std::shared_ptr<model::Item> Items::Item(int index) {
    const ItemListing& items = list();
    if (index < 1 || index > items.size()) raiseOutOfBounds(index, items.size());
    return session_->itemObject(items.at(index - 1));
}

void Items::Remove(int index) {
    Item(index)->Delete();
}

std::shared_ptr<Items> Items::Restrict(const QString& filter) {
    RestrictFilter parsed = RestrictFilter::parse(filter);
    // The new collection starts with generation 0, so its first use reads the folder with the
    // filter applied.
    auto restricted = std::make_shared<Items>(session_, folder_, std::move(parsed));
    fromStore([&] { session_->watchItems(restricted); });
    return restricted;
}

std::shared_ptr<model::Item> Items::GetFirst() {
    cursor_ = 0;
    return GetNext();
}

std::shared_ptr<model::Item> Items::GetNext() {
    const ItemListing& items = list();
    // The cursor survives rereads, so if the listing shrinks below it, GetNext returns null.
    if (cursor_ >= items.size()) return nullptr;
    return session_->itemObject(items.at(cursor_++));
}

EventBinding Items::BindItemAdd(std::function<void(std::shared_ptr<model::Item>)> handler,
                                QObject* context) {
    auto connection = connect(this, &Items::ItemAdd, context ? context : this, std::move(handler));
    return EventBinding(shared_from_this(), std::move(connection));
}

}  // namespace mailclient::model
