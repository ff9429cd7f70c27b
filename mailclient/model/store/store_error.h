// The one exception type of the store layer. The object model turns it into
// the run-time error that a late-bound call raises.
#pragma once

#include <stdexcept>
#include <string>

namespace mailclient::store {

enum class StoreErrorKind {
    NotFound,      // no folder or message with that EntryID (or it vanished)
    Exists,        // a folder of that name is already there
    InvalidName,   // a folder name the file system can't hold as one directory
    InvalidInput,  // a message that can't be parsed, a bad argument
    Io,            // the file system or the database refused
    Unreadable,    // a folder's new/ or cur/ could not be read (the error number says why)
};

class StoreError : public std::runtime_error {
public:
    // `errorNumber`: the system's error (errno) behind an Io or Unreadable
    // failure where it
    // is known (ENOSPC for a full disk, EACCES where writing is not allowed),
    // so that callers can tell the user why; 0 when unknown.
    StoreError(StoreErrorKind kind, const std::string& what, int errorNumber = 0)
        : std::runtime_error(what), kind_(kind), errorNumber_(errorNumber) {}
    StoreErrorKind kind() const { return kind_; }
    int errorNumber() const { return errorNumber_; }

private:
    StoreErrorKind kind_;
    int errorNumber_;
};

}  // namespace mailclient::store
