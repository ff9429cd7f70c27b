// One run of the mail client: opens the profile, loads and connects the
// add-ins, opens the explorer windows (none when headless), raises Startup,
// watches the mail folders, and shuts down in order.
#pragma once

#include "mailclient/app/addin_host.h"
#include "mailclient/app/client_options.h"
#include "mailclient/app/instance_lock.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <vector>

namespace mailclient::model {
class Application;
class Explorer;
class Inspector;
class Item;
class MAPIFolder;
class NameSpace;
}  // namespace mailclient::model

namespace mailclient::app {

class ClientServices;
class ExplorerWindow;
class MailWatch;
class ReadingWindow;

class ClientProgram : public QObject {
    Q_OBJECT
public:
    // `windows` false runs headless.
    ClientProgram(ClientOptions options, bool windows, QObject* parent = nullptr);
    ~ClientProgram() override;

    // Everything up to raising Startup (OnStartupComplete and `started`
    // follow on the event loop). False when the profile can't be opened.
    bool start();
    // Closes the windows, OnBeginShutdown, Quit, OnDisconnection, unload;
    // then `finished`. Runs once; later calls do nothing. Asked for while
    // events are processed inside other work (an add-in's DoEvents or wait),
    // it runs once that work has returned to the main event loop.
    void shutdown();

    std::shared_ptr<model::Application> application() const { return application_; }
    const std::vector<ExplorerWindow*>& windows() const { return windows_; }
    // The open reading windows (one per displayed mail), oldest first.
    const std::vector<ReadingWindow*>& readingWindows() const { return readers_; }
    ExplorerWindow* openExplorer(std::shared_ptr<model::MAPIFolder> folder);
    bool isShutDown() const { return finished_; }
    std::filesystem::path profileDirectory() const { return profileDir_; }
    // Why start() failed, for the user (empty when it did not).
    const QString& startProblem() const { return startProblem_; }
    // start() failed because another client runs on the same home or profile.
    bool alreadyRunning() const { return alreadyRunning_; }
    // The exit status of a client that found another one running.
    static constexpr int kExitAlreadyRunning = 3;

Q_SIGNALS:
    void statusChanged(const QString& text);
    void started();
    void finished();

private:
    void status(const QString& text, bool problem = false);
    void mailArrived(const std::shared_ptr<model::MAPIFolder>& folder,
                     const std::shared_ptr<model::Item>& item);
    void windowClosed(ExplorerWindow* window);
    // Folders were made, removed or moved: the trees and the delivery watch
    // are read again; a window whose folder went shows `fallback` (or the Inbox).
    void foldersChanged(const std::shared_ptr<model::MAPIFolder>& fallback = nullptr);
    void openReadingWindow(const std::shared_ptr<model::Inspector>& inspector);
    ExplorerWindow* windowFor(const std::shared_ptr<model::Explorer>& explorer);
    void startupComplete();
    void takeScreenshot();
    void reportShown();
    void tearDown();
    bool takeInstanceLock();
    // The lock on the mail profile's own folder: two homes may name one.
    bool takeProfileLock();
    static QString holderText(const InstanceLock& lock);
    // Another client holds the home or the profile: says so and why this one ends.
    void refuseStart(const QString& problem);
    // Tells the user of damaged data found (a registry hive, the profile
    // database): on standard error and the status line, and in a box when
    // there are windows, as the boxes queued (mail that cannot be recorded).
    // Called from the event loop, never inside the model's work.
    void showNotices();

    ClientOptions options_;
    bool windowsMode_;
    std::filesystem::path profileDir_;
    std::shared_ptr<ClientServices> services_;
    std::shared_ptr<model::Application> application_;
    std::shared_ptr<model::NameSpace> nameSpace_;
    MailWatch* mailWatch_ = nullptr;
    AddInHost host_;
    std::vector<ExplorerWindow*> windows_;
    std::vector<ReadingWindow*> readers_;
    // The last status line, for a window opened later; earlier lines are
    // not kept (a client that runs for months reports every new mail).
    QString lastStatus_;
    QString startProblem_;
    InstanceLock instanceLock_;
    InstanceLock profileLock_;
    bool alreadyRunning_ = false;
    bool showingNotices_ = false;
    QStringList queuedBoxes_;  // notices told on the status line, their boxes to come
    QTimer quitTimer_;
    QTimer treeRefresh_;       // one re-reading of the folder trees for a burst of changes
    QTimer deferredShutdown_;  // retries a shutdown put off by nested event processing
    bool shutdownAsked_ = false;
    bool stopping_ = false;
    bool finished_ = false;
};

}  // namespace mailclient::app
