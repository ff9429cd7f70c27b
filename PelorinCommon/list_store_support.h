// What the address-list and rule-list stores share besides the record format:
// positions checked against the record array, and the load error boxes
// (save failures are told through save_failures.h).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace pelorin::records {

// A stamp for a list whose matchable records changed: unique across every
// list of the process, so that a structure built from one list at one stamp
// is never mistaken for another list's or an older state's.
uint64_t nextRevision();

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

// A list file that could not be loaded is moved aside in its folder as
// "<name>.damaged-<yyyyMMdd-HHmmss>" before anything saves over it, so that
// the user's list is kept; gives the new path, or "" when there was no file
// or it could not be moved. The load error box then says where it went.
QString moveAsideDamaged(const QString& path);
// showLoadError for a file moved aside to `keptAs` ("" when it wasn't).
void showLoadErrorMovedAside(const QString& path, const QString& keptAs);
// A list file that is there but damaged (shorter than its header, ending
// inside a record, or holding a record that no writer makes): the records
// before the damage are in the list; the file is moved aside and the load
// error box says that it was damaged, how many records were kept and where
// the file went.
void keepDamagedFileAside(const QString& path, int recordsKept);

}  // namespace pelorin::records
