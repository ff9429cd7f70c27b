// The object model's writes to the profile database gathered into one
// commit, as a program does when it sets several marks of an item in a row
// (Mileage, user properties, Save): one commit instead of one per mark.
#pragma once

#include "mailclient/model/store/profile.h"

#include <optional>

namespace mailclient::model {

class Session;

class StoreWriteGroup {
public:
    // Raises the model's error when the database can't start the group.
    explicit StoreWriteGroup(Session& session);
    // Commits what the calls made so far wrote; without it the group's
    // database writes are undone when it ends.
    void commit();

private:
    std::optional<store::Profile::WriteGroup> group_;
};

}  // namespace mailclient::model
