// The items of a folder, optionally restricted; raises ItemAdd for every
// item that appears in the folder (moved there or delivered from outside).
#pragma once

#include "mailclient/model/model_object.h"
#include "mailclient/model/restrict_filter.h"
#include "mailclient/model/store/profile.h"

#include <QString>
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

    const std::string& folderId() const;
    bool accepts(const store::MessageInfo& info);

Q_SIGNALS:
    void ItemAdd(std::shared_ptr<mailclient::model::Item> item);

private:
    friend class Session;
    const std::vector<store::MessageInfo>& list();

    std::shared_ptr<Session> session_;
    std::shared_ptr<MAPIFolder> folder_;
    std::optional<RestrictFilter> filter_;
    std::vector<store::MessageInfo> list_;
    uint64_t listGeneration_ = 0;
    int cursor_ = 0;
};

}  // namespace mailclient::model
