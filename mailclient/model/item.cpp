#include "mailclient/model/item.h"

#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/session.h"
#include "mailclient/model/user_properties.h"

namespace mailclient::model {

Item::Item(std::shared_ptr<Session> session, std::string entryId)
    : session_(std::move(session)), entryId_(std::move(entryId)) {}

void Item::raiseUnsupported(const char* member) {
    raiseNotSupported(member);
}

std::shared_ptr<MAPIFolder> Item::Parent() const {
    auto info = fromStore([&] { return session_->profile().message(entryId_); });
    return session_->folderById(info.folderId);
}

QString Item::Mileage() const {
    return QString::fromStdString(fromStore([&] { return session_->profile().mileage(entryId_); }));
}

void Item::setMileage(const QString& mileage) {
    auto info = fromStore([&] { return session_->profile().message(entryId_); });
    fromStore([&] { session_->profile().setMileage(entryId_, mileage.toStdString()); });
    session_->messageChanged(info, info);
}

bool Item::UnRead() const {
    return !fromStore([&] { return session_->profile().message(entryId_); }).seen;
}

void Item::setUnRead(bool unread) {
    auto before = fromStore([&] { return session_->profile().message(entryId_); });
    auto after = fromStore([&] { return session_->profile().setSeen(entryId_, !unread); });
    session_->messageChanged(before, after);
}

std::shared_ptr<model::UserProperties> Item::UserProperties() {
    fromStore([&] { session_->profile().message(entryId_); });
    return std::make_shared<model::UserProperties>(shared_from_this());
}

std::shared_ptr<Item> Item::Move(const std::shared_ptr<MAPIFolder>& folder) {
    if (!folder) raise(vb::kInvalidProcedureCall, QStringLiteral("옮길 폴더가 없습니다."));
    auto before = fromStore([&] { return session_->profile().message(entryId_); });
    // Already there: nothing changes and nothing is announced.
    if (before.folderId == folder->entryId()) return shared_from_this();
    auto after =
        fromStore([&] { return session_->profile().moveMessage(entryId_, folder->entryId()); });
    session_->messageMoved(before, after);
    return shared_from_this();
}

std::shared_ptr<Item> Item::MoveMarked(const std::shared_ptr<MAPIFolder>& folder,
                                       const ItemMarks& marks) {
    if (!folder) raise(vb::kInvalidProcedureCall, QStringLiteral("옮길 폴더가 없습니다."));
    store::MessageMarks storeMarks;
    if (marks.mileage) storeMarks.mileage = marks.mileage->toStdString();
    if (marks.unread) storeMarks.seen = !*marks.unread;
    for (const auto& [name, text] : marks.textProperties)
        storeMarks.properties.push_back({name.toStdString(), olText, text.toStdString()});
    auto before = fromStore([&] { return session_->profile().message(entryId_); });
    auto after = fromStore(
        [&] { return session_->profile().moveMessage(entryId_, folder->entryId(), storeMarks); });
    if (before.folderId != after.folderId)
        session_->messageMoved(before, after);
    else
        session_->messageChanged(before, after);
    return shared_from_this();
}

void Item::Delete() {
    auto info = fromStore([&] { return session_->profile().message(entryId_); });
    fromStore([&] { session_->profile().deleteMessage(entryId_); });
    session_->messageDeleted(info);
}

}  // namespace mailclient::model
