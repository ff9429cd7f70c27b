// Keeps an item collection of every mail folder, so that the model watches
// them all and raises ItemAdd for mail delivered from outside; tells the
// program which folder got what. Keeps the folder collection of every folder
// (and the list of stores) too, so that the model watches the whole tree for
// folders made, removed, renamed or moved by anyone (Session's
// folderTreeChanged). Mail delivered but not recordable in the profile (the
// disk full, writing refused), or a folder that cannot be read, is told
// once, with the reason, until all of it was taken: the model keeps trying
// and announces it then.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mailclient::model {
class Folders;
class Item;
class Items;
class MAPIFolder;
class NameSpace;
}  // namespace mailclient::model

namespace mailclient::app {

class MailWatch : public QObject {
    Q_OBJECT
public:
    explicit MailWatch(std::shared_ptr<model::NameSpace> nameSpace, QObject* parent = nullptr);
    // (Re)binds every mail folder of every store.
    void watchAll();
    void clear();
    int folderCount() const { return int(watched_.size()); }

Q_SIGNALS:
    void mailArrived(std::shared_ptr<mailclient::model::MAPIFolder> folder,
                     std::shared_ptr<mailclient::model::Item> item);
    // The first folder whose new mail cannot be recorded; `text` says why
    // and what happens to the mail.
    void mailNotRecorded(const QString& text);
    // The last such folder was read again: its mail follows as mailArrived.
    void mailRecordedAgain(const QString& text);

private:
    void watchTree(const std::shared_ptr<model::MAPIFolder>& folder, int depth);
    void recordingFailed(const QString& folderId, int errorNumber, const QString& detail,
                         bool folderUnreadable);
    void recordingRestored(const QString& folderId);
    QString folderName(const QString& folderId) const;

    std::shared_ptr<model::NameSpace> nameSpace_;
    std::vector<std::shared_ptr<model::Items>> watched_;
    std::vector<std::shared_ptr<model::Folders>> folderLists_;
    // Folders whose new mail waits to be recorded, and whether it is because
    // the folder cannot be read.
    std::map<QString, bool> unrecorded_;
};

// Why new mail in `folder` is not recorded in the profile at `profile`, and
// that it is taken once it can be.
QString unrecordedMailText(const QString& folder, const QString& profile, int errorNumber,
                           const QString& detail);
// Why `folder` could not be read (`errorNumber`), that its mail and marks
// stay, and that new mail is taken once it can be read.
QString unreadFolderText(const QString& folder, const QString& profile, int errorNumber);

}  // namespace mailclient::app
