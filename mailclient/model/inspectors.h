// Inspector windows (an item opened on its own) and their collection.
#pragma once

#include "mailclient/model/model_object.h"

#include <memory>
#include <vector>

namespace mailclient::model {

class Item;
class Inspector;

class Inspectors : public ModelObject, public std::enable_shared_from_this<Inspectors> {
    Q_OBJECT
public:
    int Class() const override { return 56; }
    int Count() const { return int(open_.size()); }
    std::shared_ptr<Inspector> Item(int index) const;  // 1-based
    // Opens an inspector on the item; raises NewInspector.
    std::shared_ptr<Inspector> Add(const std::shared_ptr<model::Item>& item);
    void closed(Inspector* inspector);

Q_SIGNALS:
    void NewInspector(std::shared_ptr<mailclient::model::Inspector> inspector);

private:
    std::vector<std::shared_ptr<Inspector>> open_;
};

class Inspector : public ModelObject {
    Q_OBJECT
public:
    Inspector(std::weak_ptr<Inspectors> inspectors, std::shared_ptr<Item> item);
    int Class() const override { return olInspector; }
    std::shared_ptr<Item> CurrentItem() const { return item_; }
    // Raises Close once and leaves the inspectors; later calls do nothing.
    void Close();
    bool isOpen() const { return open_; }

Q_SIGNALS:
    void CloseEvent();

private:
    std::weak_ptr<Inspectors> inspectors_;
    std::shared_ptr<Item> item_;
    bool open_ = true;
};

}  // namespace mailclient::model
