/*
 * Reads and changes one message through the session's profile by its entry id. After each change
 * it hands the session the message's record from before and after the change. Move does nothing
 * for a move into the folder the item already lies in. MoveMarked reports a move only when the
 * folder really changed. MoveMarkedTogether collects an error per item instead of stopping at the
 * first.
 */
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
    // The record is read before the change so the session receives both states; setSeen returns
    // the record after it.
    auto before = fromStore([&] { return session_->profile().message(entryId_); });
    auto after = fromStore([&] { return session_->profile().setSeen(entryId_, !unread); });
    session_->messageChanged(before, after);
}

std::shared_ptr<model::UserProperties> Item::UserProperties() {
    // Looking the message up first lets a failing lookup raise here rather than on the first
    // property access.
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

namespace {

store::MessageMarks storeMarksOf(const ItemMarks& marks) {
    store::MessageMarks storeMarks;
    if (marks.mileage) storeMarks.mileage = marks.mileage->toStdString();
    // Unread is stored inverted as seen, and an unset option leaves the store's value as it is.
    // Every text property is stored with type olText.
    if (marks.unread) storeMarks.seen = !*marks.unread;
    for (const auto& [name, text] : marks.textProperties)
        storeMarks.properties.push_back({name.toStdString(), olText, text.toStdString()});
    return storeMarks;
}

void announceMove(Session& session, const store::MessageInfo& before,
                  const store::MessageInfo& after) {
    // A MarkedMove without a folder, or one into the folder it already lies in, keeps folderId
    // equal, so it is reported as a change and not a move.
    if (before.folderId != after.folderId)
        session.messageMoved(before, after);
    else
        session.messageChanged(before, after);
}

}  // namespace

std::shared_ptr<Item> Item::MoveMarked(const std::shared_ptr<MAPIFolder>& folder,
                                       const ItemMarks& marks) {
    if (!folder) raise(vb::kInvalidProcedureCall, QStringLiteral("옮길 폴더가 없습니다."));
    const store::MessageMarks storeMarks = storeMarksOf(marks);
    auto before = fromStore([&] { return session_->profile().message(entryId_); });
    auto after = fromStore(
        [&] { return session_->profile().moveMessage(entryId_, folder->entryId(), storeMarks); });
    announceMove(*session_, before, after);
    return shared_from_this();
}

std::vector<std::exception_ptr> Item::MoveMarkedTogether(const std::vector<MarkedMove>& moves) {
    std::vector<std::exception_ptr> errors(moves.size());
    if (moves.empty()) return errors;
    // Every move must belong to the first move's session, whose one profile carries out all the
    // steps.
    const std::shared_ptr<Session> session = moves.front().item->session_;
    std::vector<store::Profile::MarkedMove> steps;
    std::vector<std::size_t> stepOf;  // the index in `moves` of each step
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const MarkedMove& move = moves[i];
        // A move that fails this check gets its error at its own index and is left out of steps,
        // so the store never sees it.
        try {
            if (move.item->session_ != session)
                raise(vb::kInvalidProcedureCall, QStringLiteral("다른 세션의 항목입니다."));
            steps.push_back({move.item->entryId_,
                             move.folder ? move.folder->entryId() : std::string(),
                             storeMarksOf(move.marks)});
            stepOf.push_back(i);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    }
    // A failure of the store call as a whole raises out of here before any step is announced.
    auto outcomes = fromStore([&] { return session->profile().moveMessages(steps); });
    for (std::size_t s = 0; s < outcomes.size(); ++s) {
        const store::Profile::MoveOutcome& outcome = outcomes[s];
        if (!outcome.error) {
            announceMove(*session, outcome.before, outcome.after);
            continue;
        }
        // The store's error as the object model raises it.
        try {
            fromStore([&] { std::rethrow_exception(outcome.error); });
        } catch (...) {
            // stepOf maps a step back to its move. With moves 0, 1 and 2 where move 1 was
            // rejected, steps hold 0 and 2, so an error in step 1 lands at errors[2].
            errors[stepOf[s]] = std::current_exception();
        }
    }
    return errors;
}

void Item::Delete() {
    // The record is read before deleting, because the session must be told with the record of a
    // message that will no longer exist.
    auto info = fromStore([&] { return session_->profile().message(entryId_); });
    fromStore([&] { session_->profile().deleteMessage(entryId_); });
    session_->messageDeleted(info);
}

}  // namespace mailclient::model
