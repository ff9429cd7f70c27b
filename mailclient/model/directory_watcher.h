// Watches directories for entries that appear, vanish or are renamed, and
// says which entry changed (the model tells its own changes from other
// programs' by the entry's name). Linux inotify under a socket notifier.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <string>

class QSocketNotifier;

namespace mailclient::model {

class DirectoryWatcher : public QObject {
    Q_OBJECT
public:
    explicit DirectoryWatcher(QObject* parent = nullptr);
    ~DirectoryWatcher() override;

    // Counted: a directory added twice needs two removePath calls.
    bool addPath(const std::string& dir);
    void removePath(const std::string& dir);
    bool isWatched(const std::string& dir) const { return byPath_.count(dir) != 0; }

Q_SIGNALS:
    // `name` changed in `dir`; an empty name: the directory itself went away.
    // `directory`: the entry is a directory (a folder, not a file in it).
    void entryChanged(const std::string& dir, const std::string& name, bool directory);
    // The system dropped events: anything may have changed.
    void eventsLost();

private:
    void readEvents();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    struct Watch {
        int descriptor;
        int uses;
    };
    std::map<std::string, Watch> byPath_;
    std::map<int, std::string> byDescriptor_;
};

}  // namespace mailclient::model
