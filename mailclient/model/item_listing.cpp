#include "mailclient/model/item_listing.h"

#include <bit>
#include <stdexcept>

namespace mailclient::model {

void ItemListing::assign(std::vector<store::MessageInfo> entries) {
    slots_ = std::move(entries);
    present_.assign(slots_.size(), 1);
    index_.clear();
    index_.reserve(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) index_.emplace(slots_[i].entryId, i);
    // Linear build: every node adds itself to its parent.
    tree_.assign(slots_.size() + 1, 0);
    for (std::size_t i = 1; i <= slots_.size(); ++i) {
        tree_[i] += 1;
        std::size_t parent = i + (i & (~i + 1));
        if (parent <= slots_.size()) tree_[parent] += tree_[i];
    }
    alive_ = int(slots_.size());
}

void ItemListing::add(std::size_t slot, int delta) {
    for (std::size_t i = slot + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

const store::MessageInfo& ItemListing::at(int position) const {
    if (position < 0 || position >= alive_) throw std::out_of_range("ItemListing::at");
    // Descend to the slot with exactly `position` present entries before it.
    std::size_t node = 0;
    int remaining = position + 1;
    for (std::size_t step = std::bit_floor(tree_.size() - 1); step > 0; step >>= 1) {
        std::size_t next = node + step;
        if (next < tree_.size() && tree_[next] < remaining) {
            node = next;
            remaining -= tree_[next];
        }
    }
    return slots_[node];  // node is the 1-based slot before the one wanted
}

store::MessageInfo* ItemListing::find(const std::string& entryId) {
    auto it = index_.find(entryId);
    return it == index_.end() ? nullptr : &slots_[it->second];
}

void ItemListing::append(store::MessageInfo entry) {
    if (contains(entry.entryId)) return;
    const std::size_t slot = slots_.size();
    index_.emplace(entry.entryId, slot);
    slots_.push_back(std::move(entry));
    present_.push_back(1);
    // The new node covers the slots (i - lowbit(i), i]: itself plus the
    // present entries of the slots before it in that range.
    const std::size_t i = slot + 1;
    const std::size_t low = i & (~i + 1);
    int sum = 1;
    for (std::size_t child = i - 1; child > i - low; child -= child & (~child + 1))
        sum += tree_[child];
    tree_.push_back(sum);
    ++alive_;
}

bool ItemListing::remove(const std::string& entryId) {
    auto it = index_.find(entryId);
    if (it == index_.end()) return false;
    const std::size_t slot = it->second;
    index_.erase(it);
    present_[slot] = 0;
    add(slot, -1);
    --alive_;
    // Keep the gaps from outgrowing the entries.
    if (slots_.size() > 64 && std::size_t(alive_) * 2 < slots_.size()) compact();
    return true;
}

void ItemListing::compact() {
    std::vector<store::MessageInfo> kept;
    kept.reserve(std::size_t(alive_));
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (present_[i]) kept.push_back(std::move(slots_[i]));
    assign(std::move(kept));
}

}  // namespace mailclient::model
