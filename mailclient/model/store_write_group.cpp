/*
 * Opens and commits the profile's write group for the model, turning store failures at either step
 * into the model's error.
 */
#include "mailclient/model/store_write_group.h"

#include "mailclient/model/model_error.h"
#include "mailclient/model/session.h"

namespace mailclient::model {

StoreWriteGroup::StoreWriteGroup(Session& session) {
    translateStoreErrors([&] { group_.emplace(session.profile()); });
}

void StoreWriteGroup::commit() {
    translateStoreErrors([&] { group_->commit(); });
}

}  // namespace mailclient::model
