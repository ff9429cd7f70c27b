/*
 * Connects the ItemAdd signal of each watched folder's item collection and forwards it as
 * mailArrived. It also turns the session's recording failures and recoveries into a single user
 * message per spell of failures. watchAll rebuilds everything from the store tree. watched_ holds
 * the item collections, and folderLists_ the folder collections, for as long as they are watched.
 * unrecorded_ maps each failing folder ID to whether the folder was unreadable. The first entry
 * triggers mailNotRecorded, and removing the last one triggers mailRecordedAgain.
 */
#include "mailclient/app/mail_watch.h"

#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"

#include <cerrno>
#include <cstring>

namespace mailclient::app {

namespace {
// Stores are at depth 0, so folders up to 32 levels below a store are watched.
constexpr int kMaxDepth = 32;
}

MailWatch::MailWatch(std::shared_ptr<model::NameSpace> nameSpace, QObject* parent)
    : QObject(parent), nameSpace_(std::move(nameSpace)) {
    model::Session& session = nameSpace_->session();
    connect(&session, &model::Session::recordingFailed, this, &MailWatch::recordingFailed);
    connect(&session, &model::Session::recordingRestored, this, &MailWatch::recordingRestored);
}

void MailWatch::recordingFailed(const QString& folderId, int errorNumber, const QString& detail,
                                bool folderUnreadable) {
    // Taken before the insert, so only the failure that starts a spell is told.
    const bool first = unrecorded_.empty();
    // emplace leaves an existing entry as it is, so a folder failing again keeps its first
    // unreadable flag.
    unrecorded_.emplace(folderId, folderUnreadable);
    // One telling for a spell: a second folder failing for the same reason
    // (the disk is full for all of them) is not told again.
    if (!first) return;
    const QString profile = QString::fromStdString(nameSpace_->session().profile().dir().string());
    const QString folder = folderName(folderId);
    Q_EMIT mailNotRecorded(folderUnreadable
                               ? unreadFolderText(folder, profile, errorNumber)
                               : unrecordedMailText(folder, profile, errorNumber, detail));
}

void MailWatch::recordingRestored(const QString& folderId) {
    const auto failed = unrecorded_.find(folderId);
    // A folder that never failed is ignored.
    if (failed == unrecorded_.end()) return;
    const bool unreadable = failed->second;
    unrecorded_.erase(failed);
    // Example: A fails, and a message is shown; B fails, and nothing is shown; A recovers, still
    // nothing; B recovers, and the message names B and uses B's flag.
    if (!unrecorded_.empty()) return;
    Q_EMIT mailRecordedAgain(
        (unreadable
             ? QStringLiteral("메일 폴더를 다시 읽을 수 있습니다 (%1)")
             : QStringLiteral("기록하지 못했던 새 메일을 이제 메일 프로필에 기록합니다 (%1)"))
            .arg(folderName(folderId)));
}

QString MailWatch::folderName(const QString& folderId) const {
    try {
        // If the lookup fails, the raw ID is shown instead of a name.
        return nameSpace_->GetFolderFromID(folderId)->Name();
    } catch (const std::exception&) {
        return folderId;
    }
}

QString unrecordedMailText(const QString& folder, const QString& profile, int errorNumber,
                           const QString& detail) {
    QString why;
    QString when = QStringLiteral("공간을 비우거나 권한을 고치면");
    // Disk-full and quota errors share a reason, and so do the permission errors. EBUSY also
    // changes the "when it can be recorded" part. Any other number shows the session's detail
    // text.
    switch (errorNumber) {
        case ENOSPC:
        case EDQUOT:
            why = QStringLiteral("디스크에 빈 공간이 없습니다");
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            why = QStringLiteral("메일 프로필에 쓸 권한이 없습니다");
            break;
        case EBUSY:
            why = QStringLiteral("다른 프로그램이 메일 프로필 데이터베이스를 쓰고 있습니다");
            when = QStringLiteral("그 프로그램이 쓰기를 마치면");
            break;
        default:
            why = QStringLiteral("메일 프로필 데이터베이스에 쓰지 못했습니다 (%1)").arg(detail);
            break;
    }
    return QStringLiteral(
               "새 메일을 메일 프로필에 기록하지 못했습니다: %1.\n"
               "폴더: %2\n메일 프로필: %3\n"
               "메일 파일은 폴더에 그대로 있습니다. 기록할 수 있게 되면(%4) 바로 목록에 "
               "나타나고 검사됩니다.")
        .arg(why, folder, profile, when);
}

QString unreadFolderText(const QString& folder, const QString& profile, int errorNumber) {
    QString why;
    switch (errorNumber) {
        case EACCES:
        case EPERM:
            why = QStringLiteral("폴더를 읽을 권한이 없습니다");
            break;
        case EMFILE:
        case ENFILE:
            why = QStringLiteral("열린 파일이 너무 많습니다");
            break;
        default:
            // strerror gives the system's own text for a number not listed here.
            why = QStringLiteral("시스템 오류: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
            break;
    }
    return QStringLiteral(
               "메일 폴더를 읽지 못했습니다: %1.\n"
               "폴더: %2\n메일 프로필: %3\n"
               "폴더의 메일과 그 표시는 그대로 있습니다. 읽을 수 있게 되면(권한을 고치면) 새 "
               "메일이 "
               "바로 목록에 나타나고 검사됩니다.")
        .arg(why, folder, profile);
}

void MailWatch::clear() {
    // disconnect(this) removes every connection from the collection to this watch, the ItemAdd
    // lambdas included, so a dropped collection sends no more mailArrived.
    for (auto& items : watched_) items->disconnect(this);
    watched_.clear();
    folderLists_.clear();
}

void MailWatch::watchAll() {
    // The collections held so far are let go only after the new ones are
    // made, so the model's watches on the folders that stay never lapse.
    const auto previousLists = std::move(folderLists_);
    const auto previousItems = watched_;
    // The old collections stay alive in the two locals until watchAll returns, after the new ones
    // exist.
    clear();
    try {
        auto stores = nameSpace_->Folders();
        folderLists_.push_back(stores);
        // Stores themselves start at depth 0 and are never watched for items.
        for (int i = 1; i <= stores->Count(); ++i) watchTree(stores->Item(i), 0);
    } catch (const std::exception&) {
        // What could be read is watched.
    }
}

void MailWatch::watchTree(const std::shared_ptr<model::MAPIFolder>& folder, int depth) {
    if (depth > kMaxDepth) return;
    // Only folders below a store whose DefaultItemType() is 0 are watched.
    if (depth > 0 && folder->DefaultItemType() == 0) {
        auto items = folder->Items();
        // A weak pointer keeps the connection from holding the folder alive; once the folder is
        // gone, arrivals are dropped.
        std::weak_ptr<model::MAPIFolder> weakFolder = folder;
        connect(items.get(), &model::Items::ItemAdd, this,
                [this, weakFolder](std::shared_ptr<model::Item> item) {
                    if (auto f = weakFolder.lock()) Q_EMIT mailArrived(f, item);
                });
        watched_.push_back(items);
    }
    auto children = folder->Folders();
    // Each child collection is held as well as the item collections.
    folderLists_.push_back(children);
    for (int i = 1; i <= children->Count(); ++i) watchTree(children->Item(i), depth + 1);
}

}  // namespace mailclient::app
