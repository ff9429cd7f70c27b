// What the address-list and rule-list stores share besides the record format:
// positions checked against the record array, and the file error boxes.
#pragma once

#include <QString>
#include <vector>

namespace pelorin::records {

// Raises run-time error 9 (subscript out of range) through vb::Err().
[[noreturn]] void raiseSubscriptOutOfRange();

// The slot at `position` of a record array; a position outside the array
// (not just outside the live records) is a run-time error for the caller.
template <class Record>
Record& slotAt(std::vector<Record>& slots, int position) {
    if (position < 0 || static_cast<size_t>(position) >= slots.size()) raiseSubscriptOutOfRange();
    return slots[static_cast<size_t>(position)];
}

// The boxes a list file's load and save failures show: the file's path
// immediately followed by the message.
void showLoadError(const QString& path);
void showSaveError(const QString& path);

}  // namespace pelorin::records
