#include "mailclient/app/client_program.h"

#include "mailclient/app/addin_registry.h"
#include "mailclient/app/client_services.h"
#include "mailclient/app/command_bar_toolbars.h"
#include "mailclient/app/demo/demo_mailbox.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/app/first_paint_probe.h"
#include "mailclient/app/header_elide.h"
#include "mailclient/app/home_check.h"
#include "mailclient/app/mail_watch.h"
#include "mailclient/app/message_list.h"
#include "mailclient/app/reading_window.h"
#include "mailclient/app/start_up_notices.h"
#include "mailclient/mapi/profile_location.h"
#include "mailclient/model/application.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/inspectors.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "platform/core/paths.h"
#include "platform/gui/message_box_service.h"
#include "platform/gui/modal_dialog.h"
#include "platform/gui/nested_events.h"
#include "platform/vb/vb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

namespace mailclient::app {

namespace {

// Why no filter runs in a home nobody registered an add-in in (a home made by
// the profile tool), and the command that registers the spam filter's.
QString noAddInText() {
    const QString programs = QCoreApplication::applicationDirPath();
    const QString home = QString::fromStdString(platform::paths::homeLocation().string());
    return QStringLiteral(
               "등록된 추가 기능이 없습니다: 스팸 필터 없이 실행합니다. 펠로린 추가 기능을 "
               "등록하려면 클라이언트를 끝내고 PELORIN_HOME='%1' '%2/pelorin-regsvr' "
               "'%2/libPelorinOutlook.so' 를 실행한 뒤 다시 시작하십시오.")
        .arg(home, programs);
}

}  // namespace

ClientProgram::ClientProgram(ClientOptions options, bool windows, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      windowsMode_(windows),
      host_([this](const QString& text, bool problem) { status(text, problem); }) {
    quitTimer_.setSingleShot(true);
    connect(&quitTimer_, &QTimer::timeout, this, &ClientProgram::shutdown);
    deferredShutdown_.setInterval(20);
    connect(&deferredShutdown_, &QTimer::timeout, this, &ClientProgram::shutdown);
}

ClientProgram::~ClientProgram() {
    platform::registry::setHiveDamageListener(nullptr);
    tearDown();
}

void ClientProgram::status(const QString& text, bool problem) {
    lastStatus_ = text;
    // Problems always reach standard error; headless, everything does.
    if (problem || !windowsMode_)
        std::fprintf(stderr, "pelorin-mailclient: %s\n", text.toLocal8Bit().constData());
    for (ExplorerWindow* window : windows_) window->showStatus(text);
    Q_EMIT statusChanged(text);
}

bool ClientProgram::start() {
    if (!options_.home.isEmpty()) {
        platform::paths::setHome(options_.home.toStdString());
        // Libraries with their own copy of the paths (the mail-access
        // library) and programs started from here see the same home.
        ::setenv("PELORIN_HOME", options_.home.toLocal8Bit().constData(), 1);
    }
    if (!options_.demo) {
        // Only the demo is made here; any other home is made on purpose, by the profile tool.
        const HomeCheck check = checkHome(platform::paths::homeLocation(), mapi::profileLocation());
        if (check.state != HomeState::Ready) {
            startProblem_ = homeProblemText(check);
            status(startProblem_, true);
            return false;
        }
    }
    if (!takeInstanceLock()) return false;
    // Damage found in a registry hive from here on (reading the add-ins'
    // registrations, an add-in's own settings) is told to the user.
    platform::registry::setHiveDamageListener([this] {
        QMetaObject::invokeMethod(this, &ClientProgram::showNotices, Qt::QueuedConnection);
    });
    try {
        profileDir_ = mapi::profileDirectory();
        if (!takeProfileLock()) return false;
        if (options_.demo) {
            const int added = demo::ensureDemoMailbox(profileDir_);
            if (added > 0)
                status(QStringLiteral("데모 메일함을 만들었습니다 (메일 %1통)").arg(added));
        }
        status(QStringLiteral("프로필을 엽니다: %1")
                   .arg(QString::fromStdString(profileDir_.string())));
        services_ = std::make_shared<ClientServices>(windowsMode_);
        application_ = model::Application::create(profileDir_, services_);
        nameSpace_ = application_->GetNamespace(QStringLiteral("MAPI"));
    } catch (const vb::Error& e) {
        startProblem_ = QStringLiteral("프로필을 열 수 없습니다: %1").arg(e.description());
        status(startProblem_, true);
        return false;
    } catch (const std::exception& e) {
        startProblem_ =
            QStringLiteral("프로필을 열 수 없습니다: %1").arg(QString::fromUtf8(e.what()));
        status(startProblem_, true);
        return false;
    }

    mailWatch_ = new MailWatch(nameSpace_, this);
    connect(mailWatch_, &MailWatch::mailArrived, this,
            [this](std::shared_ptr<model::MAPIFolder> folder, std::shared_ptr<model::Item> item) {
                mailArrived(folder, item);
            });
    // Mail that cannot be recorded is told once, on the status line and in a
    // box; when it is taken the status line says so and the mail follows.
    connect(mailWatch_, &MailWatch::mailNotRecorded, this, [this](const QString& text) {
        status(text, true);
        queuedBoxes_ << text;
        QMetaObject::invokeMethod(this, &ClientProgram::showNotices, Qt::QueuedConnection);
    });
    connect(mailWatch_, &MailWatch::mailRecordedAgain, this,
            [this](const QString& text) { status(text); });
    mailWatch_->watchAll();
    // Mail moved out of a folder (by an add-in's run, say) leaves its list too.
    connect(&application_->session(), &model::Session::folderContentsChanged, this,
            [this](const QString& folderId) {
                for (ExplorerWindow* window : windows_)
                    window->folderChanged(folderId.toStdString());
            });
    // Folders made, removed, renamed or moved by an add-in or another
    // program: the trees and the delivery watch follow, once for a burst.
    treeRefresh_.setSingleShot(true);
    treeRefresh_.setInterval(50);
    connect(&treeRefresh_, &QTimer::timeout, this, [this] { foldersChanged(); });
    connect(&application_->session(), &model::Session::folderTreeChanged, this, [this] {
        if (!stopping_ && !treeRefresh_.isActive()) treeRefresh_.start();
    });
    // An explorer that an add-in opens through the model gets its window too.
    connect(application_->Explorers().get(), &model::Explorers::NewExplorer, this,
            [this](std::shared_ptr<model::Explorer> explorer) {
                if (windowsMode_ && !stopping_ && explorer->isOpen()) windowFor(explorer);
            });

    // A displayed mail opens its reading window.
    connect(application_->Inspectors().get(), &model::Inspectors::NewInspector, this,
            [this](std::shared_ptr<model::Inspector> inspector) { openReadingWindow(inspector); });

    host_.loadRegistered();
    host_.connectAll(application_);
    host_.addInsUpdate();

    if (windowsMode_) {
        std::shared_ptr<model::MAPIFolder> inbox;
        try {
            inbox = nameSpace_->GetDefaultFolder(model::olFolderInbox);
        } catch (const std::exception&) {
            // A profile without an Inbox opens on no folder.
        }
        ExplorerWindow* window = openExplorer(inbox);
        if (options_.quitWhenShown && window) {
            auto* probe = new FirstPaintProbe(window->messageList()->viewport());
            connect(probe, &FirstPaintProbe::painted, this, &ClientProgram::reportShown);
        }
    } else {
        status(QStringLiteral("창 없이 실행합니다 (Ctrl-C 또는 --quit-after로 끝냅니다)"));
    }

    application_->startup();
    // Damage found before the listener was set, and the profile's.
    QMetaObject::invokeMethod(this, &ClientProgram::showNotices, Qt::QueuedConnection);
    // Posted after Startup, so it runs once the add-ins handled it.
    QMetaObject::invokeMethod(this, &ClientProgram::startupComplete, Qt::QueuedConnection);
    if (options_.quitAfter >= 0) quitTimer_.start(int(options_.quitAfter * 1000));
    return true;
}

bool ClientProgram::takeInstanceLock() {
    const std::filesystem::path home = platform::paths::homeLocation();
    std::error_code ec;
    if (options_.demo) std::filesystem::create_directories(home, ec);
    switch (instanceLock_.acquire(instanceLockFile(home))) {
        case InstanceLock::Result::Taken:
            return true;
        case InstanceLock::Result::Unavailable:
            status(QStringLiteral("홈 %1에 잠금 파일을 만들 수 없어, 같은 홈의 다른 펠로린 메일을 "
                                  "막지 못합니다")
                       .arg(QString::fromStdString(home.string())),
                   true);
            return true;
        case InstanceLock::Result::HeldByAnother:
            break;
    }
    refuseStart(QStringLiteral("펠로린 메일이 이 홈에서 이미 실행 중입니다%1: %2")
                    .arg(holderText(instanceLock_), QString::fromStdString(home.string())));
    return false;
}

bool ClientProgram::takeProfileLock() {
    std::error_code ec;
    if (options_.demo) std::filesystem::create_directories(profileDir_, ec);
    const std::filesystem::path file = profileLockFile(profileDir_);
    const QString profile = QString::fromStdString(file.parent_path().string());
    // The holder's home, for a user who does not know which client uses it.
    switch (profileLock_.acquire(file, platform::paths::homeLocation().string())) {
        case InstanceLock::Result::Taken:
            return true;
        case InstanceLock::Result::Unavailable:
            status(QStringLiteral("메일 프로필 %1에 잠금 파일을 만들 수 없어, 같은 프로필을 쓰는 "
                                  "다른 펠로린 메일을 막지 못합니다")
                       .arg(profile),
                   true);
            return true;
        case InstanceLock::Result::HeldByAnother:
            break;
    }
    const QString otherHome = profileLock_.holderNote().empty()
                                  ? QString()
                                  : QStringLiteral("\n그 펠로린 메일의 홈: %1")
                                        .arg(QString::fromStdString(profileLock_.holderNote()));
    refuseStart(
        QStringLiteral("다른 홈의 펠로린 메일이 이 메일 프로필을 이미 사용 중입니다%1: %2%3")
            .arg(holderText(profileLock_), profile, otherHome));
    return false;
}

QString ClientProgram::holderText(const InstanceLock& lock) {
    return lock.holder() > 0 ? QStringLiteral(" (프로세스 %1)").arg(lock.holder()) : QString();
}

void ClientProgram::refuseStart(const QString& problem) {
    alreadyRunning_ = true;
    startProblem_ = problem + QLatin1Char('\n') +
                    QStringLiteral(
                        "두 프로그램이 같은 메일을 나누어 검사하지 않도록 이 프로그램은 끝냅니다. "
                        "실행 중인 펠로린 메일을 사용하십시오.");
    status(startProblem_, true);
}

void ClientProgram::showNotices() {
    if (showingNotices_) return;  // the box's own events; the loop below takes it
    showingNotices_ = true;
    for (;;) {
        QStringList notices;
        for (const auto& rebuilt : store::takeRebuiltProfiles())
            notices << rebuiltProfileText(rebuilt);
        for (const auto& damage : platform::registry::takeHiveDamage())
            notices << hiveDamageText(damage);
        for (const QString& notice : notices) status(notice, true);
        notices << std::exchange(queuedBoxes_, {});  // on the status line already
        if (notices.isEmpty()) break;
        if (!windowsMode_ || stopping_) continue;
        for (const QString& notice : notices)
            gui::MsgBox(notice, gui::vbOKOnly + gui::vbExclamation, QStringLiteral("펠로린 메일"));
    }
    showingNotices_ = false;
}

void ClientProgram::startupComplete() {
    if (stopping_) return;
    host_.startupComplete();
    status(QStringLiteral("준비되었습니다: 메일 폴더 %1개를 지켜봅니다, 추가 기능 %2개")
               .arg(mailWatch_->folderCount())
               .arg(host_.count()));
    if (host_.count() == 0 && readAddInRegistrations().empty()) status(noAddInText(), true);
    Q_EMIT started();
    if (options_.quitWhenShown && !windowsMode_) reportShown();
    if (!options_.screenshot.isEmpty()) {
        // Leave the add-ins a moment for their first activation.
        QTimer::singleShot(500, this, &ClientProgram::takeScreenshot);
    }
}

void ClientProgram::takeScreenshot() {
    if (windows_.empty()) {
        status(QStringLiteral("창이 없어 화면을 저장하지 않습니다"), true);
        return;
    }
    ExplorerWindow* window = windows_.front();
    if (window->grab().save(options_.screenshot))
        status(QStringLiteral("화면을 저장했습니다: %1").arg(options_.screenshot));
    else
        status(QStringLiteral("화면을 저장하지 못했습니다: %1").arg(options_.screenshot), true);
}

void ClientProgram::reportShown() {
    if (stopping_) return;
    const int rows = windows_.empty() ? 0 : windows_.front()->messageList()->model()->rowCount();
    std::printf("shown %d\n", rows);
    std::fflush(stdout);
    // An add-in may be processing events inside its Startup still (waiting
    // for its server): the shut-down waits for it to return. (Leaving the
    // event loop instead would end the add-in's own waits too, and a wait
    // begun after that returns at once without delivering its reply.)
    shutdown();
}

ExplorerWindow* ClientProgram::openExplorer(std::shared_ptr<model::MAPIFolder> folder) {
    if (!windowsMode_ || stopping_ || !application_) return nullptr;
    ExplorerWindow* window = windowFor(application_->Explorers()->Add(folder));
    window->explorer()->Activate();
    return window;
}

ExplorerWindow* ClientProgram::windowFor(const std::shared_ptr<model::Explorer>& explorer) {
    for (ExplorerWindow* window : windows_)
        if (window->explorer() == explorer) return window;
    auto* window = new ExplorerWindow(explorer, nameSpace_);
    connect(window, &ExplorerWindow::newWindowRequested, this,
            [this, window](std::shared_ptr<model::MAPIFolder> current) {
                openExplorer(current ? current : window->explorer()->CurrentFolder());
            });
    connect(window, &ExplorerWindow::quitRequested, this, &ClientProgram::shutdown,
            Qt::QueuedConnection);
    connect(window, &ExplorerWindow::windowClosed, this, &ClientProgram::windowClosed);
    connect(window, &ExplorerWindow::foldersChanged, this,
            [this](std::shared_ptr<model::MAPIFolder> fallback) { foldersChanged(fallback); });
    connect(window, &ExplorerWindow::windowActivated, this, [this](ExplorerWindow* w) {
        // A window the user brings forward raises Activate once.
        if (!application_ || application_->ActiveExplorer() == w->explorer()) return;
        try {
            w->explorer()->Activate();
        } catch (const std::exception&) {
        }
    });
    if (!windows_.empty()) window->move(windows_.back()->pos() + QPoint(40, 40));
    windows_.push_back(window);
    if (!lastStatus_.isEmpty()) window->showStatus(lastStatus_);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void ClientProgram::foldersChanged(const std::shared_ptr<model::MAPIFolder>& fallback) {
    treeRefresh_.stop();
    if (stopping_ || !nameSpace_) return;
    auto shownInstead = fallback;
    if (!shownInstead) {
        // A window whose folder went (removed by another program) shows the Inbox.
        try {
            shownInstead = nameSpace_->GetDefaultFolder(model::olFolderInbox);
        } catch (const std::exception&) {
        }
    }
    for (ExplorerWindow* each : windows_) each->reloadFolders(shownInstead);
    // The delivery watch binds the tree as it is now (new folders get their mail watched).
    if (mailWatch_) mailWatch_->watchAll();
}

void ClientProgram::windowClosed(ExplorerWindow* window) {
    std::erase(windows_, window);
    // Closing the last explorer window ends the client.
    if (windows_.empty() && !stopping_)
        QMetaObject::invokeMethod(this, &ClientProgram::shutdown, Qt::QueuedConnection);
}

void ClientProgram::openReadingWindow(const std::shared_ptr<model::Inspector>& inspector) {
    if (!windowsMode_ || stopping_ || !inspector->isOpen()) return;
    auto* window = new ReadingWindow(inspector);
    connect(window, &ReadingWindow::windowClosed, this,
            [this](ReadingWindow* closed) { std::erase(readers_, closed); });
    if (!windows_.empty()) window->move(windows_.front()->pos() + QPoint(60, 60));
    readers_.push_back(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void ClientProgram::mailArrived(const std::shared_ptr<model::MAPIFolder>& folder,
                                const std::shared_ptr<model::Item>& item) {
    QString subject;
    try {
        subject = item->Subject();
    } catch (const std::exception&) {
    }
    status(QStringLiteral("새 메일: %1 (%2)").arg(elidedHeaderText(subject, 80), folder->Name()));
    for (ExplorerWindow* window : windows_) window->folderChanged(folder->entryId());
}

void ClientProgram::shutdown() {
    if (stopping_) return;
    quitTimer_.stop();
    if (application_ && !shutdownAsked_) status(QStringLiteral("끝내는 중입니다"));
    shutdownAsked_ = true;
    // A quit that arrives while an add-in processes events inside its own
    // work (its start-up waiting for the server, a scan between two mails)
    // would disconnect it and release the name space and its library under
    // that work, which then goes on with them. The teardown waits until the
    // work has returned to the main event loop.
    if (gui::insideNestedEvents()) {
        // ...and that work's waits for a server end now instead of at their
        // deadline; a window waiting for the user (a first-run question, a
        // message box) is closed as cancelled, and no new one is shown.
        gui::setQuitPending(true);
        gui::CloseModalWindows();
        deferredShutdown_.start();
        return;
    }
    tearDown();
}

void ClientProgram::tearDown() {
    if (stopping_) return;
    stopping_ = true;
    quitTimer_.stop();
    deferredShutdown_.stop();
    treeRefresh_.stop();
    // The nested work has returned: what the add-ins tell at their
    // shut-down (a save that failed) is shown again.
    gui::setQuitPending(false);
    if (!application_) {
        finished_ = true;
        Q_EMIT finished();
        return;
    }
    if (!shutdownAsked_) status(QStringLiteral("끝내는 중입니다"));
    const auto reading = readers_;
    for (ReadingWindow* window : reading) window->close();
    readers_.clear();
    const auto open = windows_;
    for (ExplorerWindow* window : open) window->close();
    windows_.clear();
    host_.beginShutdown();
    application_->quit();
    host_.disconnectAll();
    if (mailWatch_) mailWatch_->clear();
    // Nothing that may still run an add-in's code (a closed window, a queued
    // call) may outlive its library.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    nameSpace_.reset();
    application_.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host_.unloadAll();
    finished_ = true;
    status(QStringLiteral("끝났습니다"));
    Q_EMIT finished();
}

}  // namespace mailclient::app
