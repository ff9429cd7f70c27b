// The items of a folder, optionally restricted; raises ItemAdd for every
// item that appears in the folder (moved there or delivered from outside).
//
// The listing is read from the folder once and then follows the model's own
// changes in place (a mark, a move, a delete costs O(log n)), so walking a
// folder while marking and moving its mails costs the same per mail in a
// small and a large folder. A change by another program makes it read the
// folder again.
#pragma once

#include "mailclient/model/event_binding.h"
#include "mailclient/model/item_listing.h"
#include "mailclient/model/model_object.h"
#include "mailclient/model/restrict_filter.h"
#include "mailclient/model/store/profile.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mailclient::model {

class Item;
class MAPIFolder;
class Session;

class Items : public ModelObject, public std::enable_shared_from_this<Items> {
    Q_OBJECT
public:
    Items(std::shared_ptr<Session> session, std::shared_ptr<MAPIFolder> folder,
          std::optional<RestrictFilter> filter = std::nullopt);
    int Class() const override { return olItems; }

    int Count();
    std::shared_ptr<model::Item> Item(int index);  // 1-based
    // Deletes item `index` for good.
    void Remove(int index);
    std::shared_ptr<Items> Restrict(const QString& filter);
    std::shared_ptr<model::Item> GetFirst();
    std::shared_ptr<model::Item> GetNext();
    std::shared_ptr<MAPIFolder> Parent() const { return folder_; }

    // Binds the handler to ItemAdd of this collection until the binding is
    // unbound or destroyed (see EventBinding). `context`, when given, ends
    // the binding too when it is destroyed, and the handler runs in its thread.
    EventBinding BindItemAdd(std::function<void(std::shared_ptr<model::Item>)> handler,
                             QObject* context = nullptr);

    const std::string& folderId() const;
    bool accepts(const store::MessageInfo& info);
    // The messages as Item(1..Count) gives them, without an item object for
    // each: for views of whole folders.
    const ItemListing& listing() { return list(); }

Q_SIGNALS:
    void ItemAdd(std::shared_ptr<mailclient::model::Item> item);

private:
    friend class Session;
    ItemListing& list();
    bool listIsCurrent();
    // Takes a reading of the folder made just now as the listing.
    void startListing(std::vector<store::MessageInfo> messages);
    // The model's own changes, followed in place while the listing is current.
    void listRemoved(const std::string& entryId);
    void listAppended(const store::MessageInfo& info);
    void listChanged(const store::MessageInfo& info);

    std::shared_ptr<Session> session_;
    std::shared_ptr<MAPIFolder> folder_;
    std::optional<RestrictFilter> filter_;
    ItemListing list_;
    uint64_t listGeneration_ = 0;
    int cursor_ = 0;
};

}  // namespace mailclient::model
