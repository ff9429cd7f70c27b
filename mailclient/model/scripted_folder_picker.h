// A folder picker for tests, as the scripted message boxes are: while one
// lives, the name space's PickFolder takes its answers from the script
// instead of asking the user (also in the program and in headless runs).
// A pick nobody expected fails loudly: it is recorded and answers "none".
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

namespace mailclient::model {

class MAPIFolder;
class NameSpace;

class ScriptedFolderPicker {
public:
    ScriptedFolderPicker();
    ~ScriptedFolderPicker();
    ScriptedFolderPicker(const ScriptedFolderPicker&) = delete;
    ScriptedFolderPicker& operator=(const ScriptedFolderPicker&) = delete;

    // The next pick chooses this folder.
    void expectFolder(std::shared_ptr<MAPIFolder> folder);
    // The next pick chooses the folder with this path: "\\Store\Folder\Sub"
    // as FolderPath gives it, or "Folder/Sub" below the first store.
    void expectFolderPath(const QString& path);
    // The next pick is cancelled.
    void expectCancel();

    int picks() const { return picks_; }
    // Picks nobody expected, paths that named no folder, and answers left over.
    QStringList failures() const;

    // The answer to one PickFolder; used by the name space.
    std::shared_ptr<MAPIFolder> pick(NameSpace& nameSpace);
    // The script in force, or nothing.
    static ScriptedFolderPicker* current();

private:
    struct Answer {
        std::shared_ptr<MAPIFolder> folder;
        QString path;
        bool cancel = false;
    };
    std::deque<Answer> queue_;
    QStringList problems_;
    int picks_ = 0;
    ScriptedFolderPicker* previous_;
};

}  // namespace mailclient::model
