// The test add-in: records every call and event in the file named by
// MAILCLIENT_TEST_ADDIN_LOG (one line each) and keeps a toolbar "TestBar"
// with two buttons on one explorer at a time, moving it the way the
// product's add-in does: a new explorer takes it on its first activation;
// when its explorer closes it moves to another open one, which is activated.
// Its buttons change when clicked: the first toggles its own caption and the
// second's enabled state (and shows the second again), the second hides itself.
// Registered as "*.Busy", its Startup works in steps with a round of events
// between two steps, going on with the application after each, as a start-up
// that waits for its server does.
#include "mailclient/app/addin_interface.h"
#include "mailclient/model/application.h"
#include "mailclient/model/command_bars.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/message_box_service.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QThread>
#include <cstdlib>
#include <stdexcept>

namespace {

using namespace mailclient;

// Appends one line to the file named by MAILCLIENT_TEST_ADDIN_LOG. It does nothing when the
// variable is unset or empty, or when the file can't be opened, so the add-in also runs without a
// log. Each call opens the file and closes it again when `file` goes out of scope, so every line
// is already in the file before the next call.
void record(const QString& line) {
    const char* path = std::getenv("MAILCLIENT_TEST_ADDIN_LOG");
    if (!path || !*path) return;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    file.write(line.toUtf8() + '\n');
}

// One object per ProgId handed to the entry point; it takes part in the host's signals with itself
// as the context object, so `disconnect(this)` on each source detaches everything it connected.
class TestAddIn : public QObject, public addin::IDTExtensibility2 {
public:
    explicit TestAddIn(QString progId) : progId_(std::move(progId)) {}

    // The call is logged before the ".Throws" check, so even a refused connection leaves its line.
    // The ProgId suffix chooses, once, which Startup runs; the Startup connection is dropped again
    // in OnDisconnection.
    void OnConnection(std::shared_ptr<model::Application> application, addin::ext_ConnectMode mode,
                      const addin::AddInInstance& instance, QVariantList&) override {
        record(QStringLiteral("OnConnection %1 mode=%2").arg(instance.ProgId).arg(int(mode)));
        if (instance.ProgId.endsWith(QLatin1String(".Throws")))
            throw std::runtime_error("this add-in refuses to connect");
        application_ = std::move(application);
        busy_ = instance.ProgId.endsWith(QLatin1String(".Busy"));
        connect(application_.get(), &model::Application::Startup, this, [this] {
            if (busy_)
                busyStartup();
            else
                startup();
        });
    }
    void OnAddInsUpdate(QVariantList&) override { record(QStringLiteral("OnAddInsUpdate")); }
    void OnStartupComplete(QVariantList&) override { record(QStringLiteral("OnStartupComplete")); }
    void OnBeginShutdown(QVariantList&) override { record(QStringLiteral("OnBeginShutdown")); }
    // `disconnected_` is set first so that a busyStartup still inside DoEvents stops after it.
    // Signals are cut before the objects are released, and `bindExplorer(nullptr)` detaches the
    // bound explorer. The tray goes before the menu because the tray was given the menu as its
    // context menu.
    void OnDisconnection(addin::ext_DisconnectMode mode, QVariantList&) override {
        record(QStringLiteral("OnDisconnection mode=%1").arg(int(mode)));
        disconnected_ = true;
        if (application_) application_->disconnect(this);
        if (explorers_) explorers_->disconnect(this);
        if (inbox_) inbox_->disconnect(this);
        bindExplorer(nullptr);
        tray_.reset();
        menu_.reset();
        buttons_.clear();
        bar_.reset();
        inbox_.reset();
        explorers_.reset();
        application_.reset();
    }

private:
    // Twenty steps of about 20 ms sleep plus a round of events each. DoEvents can run
    // OnDisconnection inside this loop, so each step checks for that before it touches the
    // application again.
    void busyStartup() {
        for (int step = 1; step <= 20; ++step) {
            record(QStringLiteral("Startup step %1").arg(step));
            gui::DoEvents();
            if (disconnected_ || !application_) {
                record(QStringLiteral("Disconnected inside Startup"));
                return;
            }
            application_->Explorers();
            QThread::msleep(20);
        }
        record(QStringLiteral("Startup done"));
    }

    // The pop-up is shown at (20, 20), and the log records whether it became visible, then it is
    // hidden again; the tray keeps it as its context menu. NewExplorer is connected before the
    // active explorer is bound. A bar is made at once only when an active explorer exists.
    void startup() {
        record(QStringLiteral("Startup"));
        // The host runs a QApplication also headless: pop-up menus and the
        // tray work there (the tray only where the desktop has one).
        menu_ = std::make_unique<QMenu>();
        menu_->addAction(QStringLiteral("새메일 감시중지"));
        menu_->popup(QPoint(20, 20));
        record(QStringLiteral("Popup %1").arg(menu_->isVisible() ? "shown" : "hidden"));
        menu_->hide();
        tray_ = std::make_unique<QSystemTrayIcon>();
        tray_->setContextMenu(menu_.get());
        tray_->show();
        explorers_ = application_->Explorers();
        connect(explorers_.get(), &model::Explorers::NewExplorer, this,
                [this](std::shared_ptr<model::Explorer> explorer) {
                    record(QStringLiteral("NewExplorer"));
                    // The bar leaves the current explorer at once; the new one builds it on its
                    // first ActivateEvent.
                    removeBar();
                    bindExplorer(explorer);
                });
        bindExplorer(application_->ActiveExplorer());
        if (explorer_) makeBar();
        // A missing namespace, Inbox or item collection throws; the reason is logged and Startup
        // goes on without ItemAdd.
        try {
            inbox_ = application_->GetNamespace(QStringLiteral("MAPI"))
                         ->GetDefaultFolder(model::olFolderInbox)
                         ->Items();
            connect(inbox_.get(), &model::Items::ItemAdd, this,
                    [](std::shared_ptr<model::Item> item) {
                        record(QStringLiteral("ItemAdd %1").arg(item->Subject()));
                    });
        } catch (const std::exception& e) {
            record(QStringLiteral("no Inbox: %1").arg(QString::fromUtf8(e.what())));
        }
    }

    // Only one explorer's Activate and Close events reach this object at a time; passing null
    // leaves none bound. The Activate handler builds the bar only when none exists, so later
    // activations add no second bar.
    void bindExplorer(std::shared_ptr<model::Explorer> explorer) {
        if (explorer_) explorer_->disconnect(this);
        explorer_ = std::move(explorer);
        if (!explorer_) return;
        connect(explorer_.get(), &model::Explorer::ActivateEvent, this, [this] {
            if (!bar_) makeBar();
        });
        connect(explorer_.get(), &model::Explorer::CloseEvent, this, [this] { explorerClosed(); });
    }

    // Any exception while the bar or its buttons are built is logged as "Toolbar failed" and ends
    // the building.
    void makeBar() {
        try {
            bar_ = explorer_->CommandBars()->Add(QStringLiteral("TestBar"), model::msoBarTop, false,
                                                 true);
            const QStringList captions = {QStringLiteral("첫째 단추"), QStringLiteral("둘째 단추")};
            for (int i = 0; i < captions.size(); ++i) {
                auto button = bar_->Controls()->Add(model::msoControlButton, 1, {}, 0, true);
                button->setCaption(captions[i]);
                button->setStyle(model::msoButtonIconAndCaption);
                // The second button starts a new group on the bar.
                button->setBeginGroup(i == 1);
                // Each face is a plain 16×16 image: it reaches the button through the clipboard,
                // and a failed paste is only logged, leaving the button without a face.
                QImage face(16, 16, QImage::Format_ARGB32);
                face.fill(i == 0 ? QColor(0x20, 0x80, 0xe0) : QColor(0xe0, 0x60, 0x20));
                QGuiApplication::clipboard()->setImage(face);
                try {
                    button->PasteFace();
                } catch (const std::exception&) {
                    record(QStringLiteral("PasteFace failed"));
                }
                connect(button.get(), &model::CommandBarButton::Click, this,
                        [this, i](std::shared_ptr<model::CommandBarButton> control, bool*) {
                            int selected = -1;
                            if (auto active = application_->ActiveExplorer())
                                selected = active->Selection()->Count();
                            record(QStringLiteral("Click %1 selection=%2")
                                       .arg(control->Caption())
                                       .arg(selected));
                            clicked(i);
                        });
                buttons_.push_back(button);
            }
            QGuiApplication::clipboard()->clear();
            // A new bar starts with the first button's plain caption, so its toggle state starts
            // unpressed too.
            pressed_ = false;
            bar_->setVisible(true);
            record(QStringLiteral("Toolbar on %1").arg(explorerNumber(explorer_)));
        } catch (const std::exception& e) {
            record(QStringLiteral("Toolbar failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }

    // Clicks are ignored unless both buttons exist. For example, a first click on button 0 sets
    // the pressed caption, disables button 1 and shows it. A second click restores the caption and
    // enables button 1 again. A click on button 1 only hides it.
    void clicked(int index) {
        if (buttons_.size() != 2) return;
        if (index == 0) {
            pressed_ = !pressed_;
            buttons_[0]->setCaption(pressed_ ? QStringLiteral("첫째 단추 눌림")
                                             : QStringLiteral("첫째 단추"));
            buttons_[1]->setEnabled(!pressed_);
            buttons_[1]->setVisible(true);
        } else {
            buttons_[1]->setVisible(false);
        }
    }

    // Buttons are deleted before their bar. A failing Delete is swallowed, so the state below is
    // still cleared; "Toolbar removed" is logged only when a bar existed.
    void removeBar() {
        if (bar_) {
            try {
                for (auto& button : buttons_) button->Delete();
                bar_->Delete();
            } catch (const std::exception&) {
            }
            record(QStringLiteral("Toolbar removed"));
        }
        bar_.reset();
        buttons_.clear();
    }

    // The collection may still hold the closing explorer, so the search skips it, walking from the
    // last one backward. For example, with Count 3 and the third one closing, the second is
    // chosen. With no other explorer, nothing is bound and no bar is made. Activate comes after
    // makeBar, so the Activate handler finds `bar_` set and adds nothing.
    void explorerClosed() {
        removeBar();
        auto closing = explorer_;
        std::shared_ptr<model::Explorer> next;
        for (int i = explorers_->Count(); i >= 1; --i)
            if (explorers_->Item(i) != closing) {
                next = explorers_->Item(i);
                break;
            }
        bindExplorer(next);
        if (explorer_) {
            makeBar();
            explorer_->Activate();
        }
    }

    // Which explorer (1-based, in the collection's order) carries the bar.
    int explorerNumber(const std::shared_ptr<model::Explorer>& explorer) const {
        // Returns 0 when the explorer is not in the collection.
        for (int i = 1; i <= explorers_->Count(); ++i)
            if (explorers_->Item(i) == explorer) return i;
        return 0;
    }

    QString progId_;
    std::shared_ptr<model::Application> application_;
    bool busy_ = false;
    // Set only by OnDisconnection and read by busyStartup between its steps.
    bool disconnected_ = false;
    std::shared_ptr<model::Explorers> explorers_;
    std::shared_ptr<model::Explorer> explorer_;
    std::shared_ptr<model::CommandBar> bar_;
    std::vector<std::shared_ptr<model::CommandBarButton>> buttons_;
    // Whether the first button is in its pressed state; drives both buttons in clicked.
    bool pressed_ = false;
    std::shared_ptr<model::Items> inbox_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
};

// A GCC/Clang destructor function: it runs when the library is unloaded, so the log shows whether
// the host let the library go.
__attribute__((destructor)) void libraryUnloaded() {
    record(QStringLiteral("Unloaded"));
}

}  // namespace

MAILCLIENT_ADDIN_ENTRY_POINT(progId, version) {
    // A host built against another interface version gets null and no object.
    if (version != addin::kAddInInterfaceVersion) return nullptr;
    return new TestAddIn(QString::fromUtf8(progId));
}
