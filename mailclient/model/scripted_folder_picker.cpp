/*
 * A test picker that answers folder picks from a queue of scripted answers, taken in order: a
 * fixed folder, a path resolved against the name space at pick time, or a cancel. Each picker
 * becomes the current one while it lives and restores the one before it when destroyed, so nested
 * pickers unwind in reverse order of creation. Unexpected picks, unresolved paths and unused
 * answers are all gathered by failures.
 */
#include "mailclient/model/scripted_folder_picker.h"

#include "mailclient/model/folders.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"

namespace mailclient::model {

namespace {

ScriptedFolderPicker* gCurrent = nullptr;

std::shared_ptr<MAPIFolder> childNamed(const std::shared_ptr<Folders>& folders,
                                       const QString& name) {
    // Folders are indexed from 1; the first child with the name wins.
    for (int i = 1; i <= folders->Count(); ++i)
        if (auto f = folders->Item(i); f->Name() == name) return f;
    return nullptr;
}

std::shared_ptr<MAPIFolder> folderAtPath(NameSpace& nameSpace, const QString& path) {
    QStringList names;
    std::shared_ptr<MAPIFolder> folder;
    // "\\Store\Inbox\Sub" gives names Store, Inbox, Sub, and the first picks the store;
    // "Inbox/Sub" starts from the first store instead, so an empty relative path yields that store
    // itself.
    if (path.startsWith(QStringLiteral("\\\\"))) {
        names = path.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        if (names.isEmpty()) return nullptr;
        folder = childNamed(nameSpace.Folders(), names.takeFirst());
    } else {
        names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        auto stores = nameSpace.Folders();
        folder = stores->Count() > 0 ? stores->Item(1) : nullptr;
    }
    for (const QString& name : names) {
        // A missing step anywhere ends the walk with null.
        if (!folder) return nullptr;
        folder = childNamed(folder->Folders(), name);
    }
    return folder;
}

}  // namespace

ScriptedFolderPicker::ScriptedFolderPicker() : previous_(gCurrent) {
    gCurrent = this;
}

ScriptedFolderPicker::~ScriptedFolderPicker() {
    gCurrent = previous_;
}

ScriptedFolderPicker* ScriptedFolderPicker::current() {
    return gCurrent;
}

void ScriptedFolderPicker::expectFolder(std::shared_ptr<MAPIFolder> folder) {
    queue_.push_back({std::move(folder), QString(), false});
}

void ScriptedFolderPicker::expectFolderPath(const QString& path) {
    queue_.push_back({nullptr, path, false});
}

void ScriptedFolderPicker::expectCancel() {
    queue_.push_back({nullptr, QString(), true});
}

std::shared_ptr<MAPIFolder> ScriptedFolderPicker::pick(NameSpace& nameSpace) {
    ++picks_;
    if (queue_.empty()) {
        problems_ << QStringLiteral("unexpected folder picker");
        return nullptr;
    }
    Answer answer = queue_.front();
    queue_.pop_front();
    if (answer.cancel) return nullptr;
    if (answer.folder) return answer.folder;
    std::shared_ptr<MAPIFolder> folder;
    // A lookup that throws counts the same as a path naming no folder.
    try {
        folder = folderAtPath(nameSpace, answer.path);
    } catch (const std::exception&) {
        folder = nullptr;
    }
    if (!folder) problems_ << QStringLiteral("no folder at %1").arg(answer.path);
    return folder;
}

QStringList ScriptedFolderPicker::failures() const {
    QStringList all = problems_;
    // Answers still queued mean a scripted pick never happened.
    for (const Answer& left : queue_)
        all << QStringLiteral("folder pick not made: %1")
                   .arg(left.cancel   ? QStringLiteral("cancel")
                        : left.folder ? left.folder->FolderPath()
                                      : left.path);
    return all;
}

}  // namespace mailclient::model
