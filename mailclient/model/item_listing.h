// The listing behind one item collection: messages in folder order, reached
// by position and by EntryID. Removing one and appending one cost O(log n),
// so a collection can follow the model's own marks and moves without
// reading its folder again.
#pragma once

#include "mailclient/model/store/profile.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace mailclient::model {

class ItemListing {
public:
    void assign(std::vector<store::MessageInfo> entries);
    void clear() { assign({}); }

    int size() const { return alive_; }
    // 0-based position among the entries that are there.
    const store::MessageInfo& at(int position) const;
    store::MessageInfo* find(const std::string& entryId);
    bool contains(const std::string& entryId) const { return index_.count(entryId) != 0; }
    // Appends at the end; an entry already listed stays where it is.
    void append(store::MessageInfo entry);
    bool remove(const std::string& entryId);

private:
    // A Fenwick tree over the slots counts the entries still there, so the
    // n-th one is found by a descent instead of a walk.
    void add(std::size_t slot, int delta);
    void compact();

    std::vector<store::MessageInfo> slots_;
    std::vector<char> present_;
    std::vector<int> tree_;  // 1-based
    std::unordered_map<std::string, std::size_t> index_;
    int alive_ = 0;
};

}  // namespace mailclient::model
