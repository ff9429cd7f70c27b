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
};

class StoreError : public std::runtime_error {
public:
    StoreError(StoreErrorKind kind, const std::string& what)
        : std::runtime_error(what), kind_(kind) {}
    StoreErrorKind kind() const { return kind_; }

private:
    StoreErrorKind kind_;
};

}  // namespace mailclient::store
