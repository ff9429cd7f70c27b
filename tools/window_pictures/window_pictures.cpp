// pelorin-window-pictures [FOLDER]: pictures of every window for people to
// look at. The mail client runs in this process with the add-in loaded, on a
// private desktop (a window manager and a tray panel) of the smallest screen
// the product is used on, 1024x768, and again of 1600x1000; each window of
// the add-in, its settings pages, the setup guide, the updater, the client's
// explorer, reading and folder-picker windows and message boxes with
// standard buttons is shown in turn. Every window is taken with its frame as
// it opens; on the small screen it is taken again at the smallest size it
// allows, on the large one maximised when it may grow. The pictures go to FOLDER (default
// /work/pictures) with "index.txt" naming each picture and what it shows.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <QWindow>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

#include "PelorinCommon/guide_forms.h"
#include "PelorinCommon/help_forms.h"
#include "PelorinCommon/message_box_title.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/filter_wizard_form.h"
#include "PelorinOutlook/forms/filtering_progress_form.h"
#include "PelorinOutlook/forms/friend_form.h"
#include "PelorinOutlook/forms/import_form.h"
#include "PelorinOutlook/forms/mail_info_form.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/forms/new_mail_form.h"
#include "PelorinOutlook/forms/notice_form.h"
#include "PelorinOutlook/forms/process_form.h"
#include "PelorinOutlook/forms/send_mail_form.h"
#include "PelorinOutlook/forms/start_filtering_form.h"
#include "PelorinOutlook/forms/to_block_filter.h"
#include "PelorinOutlook/forms/to_friend_form.h"
#include "PelorinOutlook/forms/to_spammer_form.h"
#include "PelorinOutlook/forms/update_info_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/host/tests/e2e_home.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinUpdater/update_form.h"
#include "mailclient/app/client_options.h"
#include "mailclient/app/client_program.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/app/folder_picker_dialog.h"
#include "mailclient/app/mail_watch.h"
#include "mailclient/app/reading_window.h"
#include "mailclient/app/start_up_notices.h"
#include "mailclient/model/application.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/desktop_session.h"
#include "platform/testing/modal_dialog_driver.h"

namespace {

// When this variable is set, main runs the picture taking in this process; the parent sets it for
// each child it starts on a desktop.
constexpr char kChildVariable[] = "PELORIN_WINDOW_PICTURES_SCREEN";
// Carries the absolute picture folder from the parent to each child.
constexpr char kFolderVariable[] = "PELORIN_WINDOW_PICTURES_FOLDER";

// Takes the pictures of one window: with its frame, as the screen shows it.
class Camera {
public:
    // screen_ holds the primary screen's size as text such as "1024x768"; it ends each file name
    // and begins each problem line. smallest_ chooses the small-screen shots (least size) over the
    // large-screen shots (maximised).
    Camera(QString folder, bool smallest) : folder_(std::move(folder)), smallest_(smallest) {
        const QSize size = QGuiApplication::primaryScreen()->size();
        screen_ = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }

    // A null window is counted as a problem, not a crash. A window that is not shown yet is shown
    // here, so an entry may hand over a hidden form. Each window yields its opening picture
    // "<name>-<screen>"; on the large screen a "-maximised" picture follows only when maximising
    // changes its size, on the small screen always a "-smallest" picture. Those two carry no
    // screen suffix, since each kind is only taken on one desktop.
    void take(QWidget* window, const QString& name, const QString& what) {
        if (!window) {
            problem(QStringLiteral("no window to take: %1").arg(name));
            return;
        }
        if (!window->isVisible()) window->show();
        window->raise();
        window->activateWindow();
        settle(window);
        if (window->frameGeometry().width() < 8) {  // shown again once it was mapped
            window->hide();
            window->show();
            settle(window);
        }
        save(window, name + u'-' + screen_,
             QStringLiteral("%1, as it opens on a %2 screen").arg(what, screen_));
        if (!smallest_) {
            // As large as the screen lets it grow: maximised, when it may grow.
            const QSize before = window->size();
            // A window whose maximum size is no larger than its current size in both directions
            // cannot grow, so no maximised picture is taken for it.
            if (window->maximumSize().width() <= before.width() &&
                window->maximumSize().height() <= before.height())
                return;
            window->showMaximized();
            settle(window);
            if (window->size() != before)
                save(window, name + QStringLiteral("-maximised"),
                     QStringLiteral("%1, maximised on a %2 screen").arg(what, screen_));
            // showNormal brings the window back to its opening size before it is closed or used
            // again.
            window->showNormal();
            settle(window);
            return;
        }
        // The window manager keeps a window at the least size it allows.
        const QSize before = window->size();
        // Asking for 1x1 lets the window's own minimum size and the window manager decide how far
        // it shrinks; comparing with the size before tells whether it has one fixed size.
        window->resize(1, 1);
        settle(window);
        if (window->size() == before)
            save(window, name + QStringLiteral("-smallest"),
                 QStringLiteral("%1, at the smallest size it allows (it has one size: %2x%3)")
                     .arg(what)
                     .arg(before.width())
                     .arg(before.height()));
        else
            save(window, name + QStringLiteral("-smallest"),
                 QStringLiteral("%1, at the smallest size it allows (%2x%3)")
                     .arg(what)
                     .arg(window->width())
                     .arg(window->height()));
        // Back at its opening size for a window taken again later (the explorer).
        window->resize(before);
        settle(window);
    }

private:
    // Waits in stages: up to 5 s to be exposed, up to 150 x 30 ms while the frame margins are
    // still zero (the window manager has not framed it yet), a fixed 400 ms for painting, then up
    // to 50 x 100 ms while the frame still reads narrower than 8 pixels.
    static void settle(QWidget* window) {
        (void)QTest::qWaitForWindowExposed(window, 5000);
        for (int i = 0;
             i < 150 && window->windowHandle() && window->windowHandle()->frameMargins().isNull();
             ++i)
            QTest::qWait(30);
        QTest::qWait(400);
        // A window the window manager has not sized yet reads 1x1 for a moment.
        for (int i = 0; i < 50 && window->frameGeometry().width() < 8; ++i) QTest::qWait(100);
    }

    // Framed pictures are cut from the screen at the frame's rectangle, so they show the title bar
    // and anything lying over the window; unframed ones render the widget alone. Each saved
    // picture prints one line "file|what; frame x,y wxh" on standard output, which the parent
    // collects into index.txt by its '|', so that separator and one line per picture must stay.
    void save(QWidget* window, const QString& name, const QString& what) {
        QRect frame = window->frameGeometry();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Qt now and then reads a 1x1 frame while the window manager moves
        // the window: the window's own contents are taken then, without frame.
        const bool framed = frame.width() >= 8;
        if (!framed) frame = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        // A frame not wholly inside the screen is flagged in the index line so that a cut-off
        // picture can be told apart.
        const bool outside = !screen.contains(frame);
        const QPixmap picture = framed ? QGuiApplication::primaryScreen()->grabWindow(
                                             0, frame.x(), frame.y(), frame.width(), frame.height())
                                       : window->grab();
        const QString file = name + QStringLiteral(".png");
        if (!picture.save(folder_ + u'/' + file)) {
            problem(QStringLiteral("could not write %1").arg(folder_ + u'/' + file));
            return;
        }
        QString line = QStringLiteral("%1|%2; frame %3,%4 %5x%6")
                           .arg(file, what)
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height());
        if (!framed) line += QStringLiteral("; without its frame");
        if (outside) line += QStringLiteral("; PARTLY OFF THE SCREEN");
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }

public:
    // What went wrong on this desktop, each said on standard error as it happened.
    int problems() const { return problems_; }
    // Each problem goes to standard error at once, prefixed with the screen size; the count
    // decides runOnDesktop's exit code.
    void problem(const QString& what) {
        ++problems_;
        std::fprintf(stderr, "%s: %s\n", qPrintable(screen_), qPrintable(what));
    }

private:
    QString folder_;
    QString screen_;
    bool smallest_;
    // Any non-zero count makes the child exit with 1, which the parent reports for this desktop.
    int problems_ = 0;
};

// Closes a window shown for its pictures: a message box by its default
// button, a dialog by rejecting it.
void closeShown(QWidget* window) {
    if (!window) return;
    // The default button is clicked so the box closes as a user's Enter would; without one the
    // first button is used.
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        if (QAbstractButton* button = box->defaultButton())
            button->click();
        else if (!box->buttons().isEmpty())
            box->buttons().front()->click();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
        return;
    }
    // hide() after close() takes the window off the screen even when its close event is refused.
    window->close();
    window->hide();
}

// The damage the client tells of, with the long paths of a user's home.
const QString kUserHome = QStringLiteral("/home/hong.gildong/.local/share/pelorin");

// Sample data for the damaged-registry text, shown both on the explorer's status line and in a
// message box.
platform::registry::HiveDamage sampleHiveDamage() {
    platform::registry::HiveDamage damage;
    damage.hive = "HKCU";
    damage.file = kUserHome.toStdString() + "/registry/HKCU.reg";
    damage.keptAs = damage.file + ".corrupt-20261212-131000";
    damage.unreadableLines = 3;
    damage.damagedKeys = {"Software\\Pelorin20\\Outlook\\Options",
                          "Software\\Pelorin\\MailClient\\Addins\\PelorinOutlook.Connect"};
    damage.cut = true;
    damage.lastKey = "Software\\Pelorin20\\Outlook\\Server";
    return damage;
}

// Sample data for the rebuilt-profile message box: six folders, 1284 messages, and the damaged
// database kept under the profile folder.
mailclient::store::RebuiltProfile sampleRebuiltProfile() {
    mailclient::store::RebuiltProfile rebuilt;
    rebuilt.dir = (kUserHome + QStringLiteral("/mail")).toStdString();
    rebuilt.keptAs = rebuilt.dir / "profile.db.damaged-20261212-131000";
    rebuilt.folders = 6;
    rebuilt.messages = 1284;
    return rebuilt;
}

// show returns the window to take, or nullptr when it could not be made, which Camera::take counts
// as a problem.
struct Shown {
    QString name;
    QString what;
    std::function<QWidget*()> show;  // a window shown without waiting
};

// run blocks inside the window's own exec(), so the picture and the answer must be set up before
// it is called.
struct Modal {
    QString name;
    QString what;
    std::function<void()> run;  // returns once the window it shows is answered
};

// Runs in the child, on the desktop whose environment the parent passed; a width under 1200
// selects the small-screen pictures, so 1024x768 is small and 1600x1000 large.
int runOnDesktop(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = qEnvironmentVariable(kFolderVariable);
    const bool smallScreen = QGuiApplication::primaryScreen()->size().width() < 1200;
    Camera camera(folder, smallScreen);

    // Two mails are delivered before the client starts, one from the spammer address, so that the
    // inbox has items for the reading window and the mail-information window.
    e2e::Home home;
    home.deliver(2, QStringLiteral("someone@else.example"), QStringLiteral("점심 메뉴 안내"),
                 QStringLiteral("lunch"));
    home.deliver(1, e2e::kSpammer, QStringLiteral("특가 카지노 안내"), QStringLiteral("spam"));

    mailclient::app::ClientOptions options;
    options.home = home.path();
    mailclient::app::ClientProgram program(options, /*windows=*/true);
    // The spy is attached before start() so that a started signal sent during start() is still
    // seen.
    QSignalSpy started(&program, &mailclient::app::ClientProgram::started);
    if (!program.start()) {
        camera.problem(
            QStringLiteral("the mail client did not start: %1").arg(program.startProblem()));
        return 1;
    }
    // Waits up to 60 s, and only when the signal has not come yet.
    if (started.isEmpty()) started.wait(60000);
    // Polls up to 600 x 100 ms for the add-in to report itself started.
    for (int i = 0; i < 600 && !(host::MainAddIn && host::MainAddIn->isStarted()); ++i)
        QTest::qWait(100);
    QTest::qWait(2000);  // the delivered mails are judged
    // The namespace and inbox are shared by the reading, mail-information and folder-picker
    // entries.
    auto ns = program.application()->GetNamespace(QStringLiteral("MAPI"));
    auto inbox = ns->GetDefaultFolder(mailclient::model::olFolderInbox);

    // Entries are shown one at a time in this order; the explorer comes first and stays open, so
    // later windows open over it.
    const std::vector<Shown> shown = {
        {QStringLiteral("client-explorer"), QStringLiteral("mail client: explorer window"),
         [&] { return static_cast<QWidget*>(program.windows().front()); }},
        {QStringLiteral("client-explorer-damage-status"),
         QStringLiteral("mail client: explorer window telling of a damaged registry on its "
                        "status line (the whole text in its tool tip)"),
         [&] {
             auto* window = program.windows().front();
             // The damage text goes on the same explorer window, which closeWindow leaves open.
             window->showStatus(mailclient::app::hiveDamageText(sampleHiveDamage()));
             return static_cast<QWidget*>(window);
         }},
        {QStringLiteral("client-reading"), QStringLiteral("mail client: reading window"),
         [&]() -> QWidget* {
             // Item(1) is the first item, numbered from 1; an empty inbox gives no reading window
             // and so a problem.
             auto items = inbox->Items();
             if (items->Count() < 1) return nullptr;
             items->Item(1)->Display();
             // Display may open the window asynchronously, so this waits up to 50 x 100 ms for it
             // to appear.
             for (int i = 0; i < 50 && program.readingWindows().empty(); ++i) QTest::qWait(100);
             return program.readingWindows().empty() ? nullptr : program.readingWindows().front();
         }},
        {QStringLiteral("addin-main"), QStringLiteral("add-in: main window (tree pane)"),
         [] {
             MainForm::instance().show();
             return static_cast<QWidget*>(&MainForm::instance());
         }},
        {QStringLiteral("addin-check-log"), QStringLiteral("add-in: check log"),
         [] { return static_cast<QWidget*>(gui::Load<forms::FilterResultForm>()); }},
        {QStringLiteral("addin-warning-mail"), QStringLiteral("add-in: warning-mail window"),
         [] { return static_cast<QWidget*>(gui::Load<forms::SendMailForm>()); }},
        {QStringLiteral("addin-notice"),
         QStringLiteral("add-in: notice window (no server: could not fetch)"),
         [] {
             // Nothing is expected to answer on port 9 of the local host, so the notice shows its
             // could-not-fetch state.
             NoticeForm::instance().ShowNotice(QStringLiteral("http://127.0.0.1:9/notice.html"));
             return static_cast<QWidget*>(&NoticeForm::instance());
         }},
        {QStringLiteral("addin-update-offer"), QStringLiteral("add-in: update offer"),
         [] {
             UpdateInfoForm::ShowOffer();
             return static_cast<QWidget*>(&UpdateInfoForm::instance());
         }},
        {QStringLiteral("addin-new-mail"), QStringLiteral("add-in: new-mail pop-up"),
         [] {
             auto* popup = gui::Load<forms::NewMailForm>();
             popup->SetSubject(QStringLiteral("이번 주 회의 자료와 일정 안내드립니다"));
             popup->show();
             return static_cast<QWidget*>(popup);
         }},
        {QStringLiteral("addin-mail-info"), QStringLiteral("add-in: mail information"),
         [&] {
             auto* form = gui::Load<forms::MailInfoForm>();
             auto items = inbox->Items();
             if (items->Count() > 0) form->ShowMailInfo(items->Item(1));
             return static_cast<QWidget*>(form);
         }},
        {QStringLiteral("addin-check-progress"), QStringLiteral("add-in: check progress"),
         [] { return static_cast<QWidget*>(gui::Load<forms::FilteringProgressForm>()); }},
        {QStringLiteral("addin-process"), QStringLiteral("add-in: processing window"),
         [] { return static_cast<QWidget*>(gui::Load<forms::ProcessForm>()); }},
        {QStringLiteral("addin-start-check"), QStringLiteral("add-in: start check"),
         [] { return static_cast<QWidget*>(gui::Load<forms::StartFilteringForm>()); }},
        {QStringLiteral("addin-first-run-friends"),
         QStringLiteral("add-in: first-run friend dialog"),
         [] { return static_cast<QWidget*>(gui::Load<forms::FriendForm>()); }},
        {QStringLiteral("addin-import"), QStringLiteral("add-in: import dialog"),
         [] { return static_cast<QWidget*>(gui::Load<forms::ImportForm>()); }},
        {QStringLiteral("addin-to-friend"), QStringLiteral("add-in: add sender to friends"),
         [] {
             auto* form = gui::Load<forms::ToFriendForm>();
             form->SetEmailInfo(QStringLiteral("gildong@example.kr"), QStringLiteral("홍길동"));
             return static_cast<QWidget*>(form);
         }},
        {QStringLiteral("addin-to-spammer"), QStringLiteral("add-in: add sender to spammers"),
         [] {
             auto* form = gui::Load<forms::ToSpammerForm>();
             form->SetEmailInfo(QStringLiteral("spammer@bad.example"), QStringLiteral("광고"));
             return static_cast<QWidget*>(form);
         }},
        {QStringLiteral("addin-to-block-rule"), QStringLiteral("add-in: make a block rule"),
         [] { return static_cast<QWidget*>(gui::Load<forms::ToBlockFilter>()); }},
        {QStringLiteral("addin-rule-wizard"), QStringLiteral("add-in: rule wizard (new rule)"),
         [] {
             auto* form = gui::Load<forms::FilterWizardForm>();
             form->SetInsertFilter(-1, 0, nullptr);
             return static_cast<QWidget*>(form);
         }},
        {QStringLiteral("updater"), QStringLiteral("updater window"),
         [] {
             // The static pointer keeps the updater alive after the lambda returns; each run
             // replaces the earlier one.
             static std::unique_ptr<UpdateForm> form;
             form = std::make_unique<UpdateForm>(QDir::tempPath(),
                                                 QStringLiteral("http://127.0.0.1:9/update/"));
             return static_cast<QWidget*>(form.get());
         }},
    };
    // The explorer is never closed, since it is the client's main window and the folder picker's
    // parent; the reading window is closed directly rather than answered.
    const auto closeWindow = [&](QWidget* window) {
        if (window == program.windows().front()) return;  // the client's main window stays
        if (!program.readingWindows().empty() && window == program.readingWindows().front()) {
            window->close();
            return;
        }
        closeShown(window);
    };
    // Each window is closed before the next is shown, with a 100 ms pause for the close to take
    // effect.
    for (const Shown& entry : shown) {
        QWidget* window = entry.show();
        camera.take(window, entry.name, entry.what);
        if (window) closeWindow(window);
        QTest::qWait(100);
    }
    // The explorer back at its opening size for the windows shown over it.
    program.windows().front()->resize(program.windows().front()->sizeHint());

    // Pages for which LoadPage returns null are skipped without counting a problem.
    for (const settings::PageNode& node : settings::PageNodes()) {
        QWidget* page = settings::LoadPage(node.key);
        if (!page) continue;
        page->show();
        camera.take(page, QStringLiteral("settings-%1").arg(node.key),
                    QStringLiteral("settings page %1 (%2)").arg(node.text, node.key));
        page->close();
        QTest::qWait(200);
    }

    // Windows shown modally: the driver takes their pictures and answers them.
    testsupport::ModalDialogDriver driver;
    // answerNext registers the handler for the next modal window before run() blocks in exec();
    // the handler takes the picture and then answers the window, which lets exec() return. name
    // and what are copied because the handler runs after this call returns; camera outlives every
    // handler.
    const auto pictureThenClose = [&](const QString& name, const QString& what) {
        driver.answerNext(
            [&camera, name, what](QWidget* window) {
                camera.take(window, name, what);
                closeShown(window);
            },
            nullptr);
    };
    // Each box is built from a sum of button and icon flags; the titles and texts are the ones the
    // programs show.
    const std::vector<Modal> modal = {
        {QStringLiteral("box-yes-no"), QStringLiteral("message box: Yes/No question"),
         [] {
             gui::MsgBox(QStringLiteral("스팸함에 있는 메일을 모두 지웁니다.\n"
                                        "지금 스팸함을 비우시겠습니까?"),
                         gui::vbYesNo + gui::vbQuestion, QStringLiteral("스팸함비우기"));
         }},
        {QStringLiteral("box-ok-cancel"), QStringLiteral("message box: OK/Cancel"),
         [] {
             gui::MsgBox(QStringLiteral("정말 삭제하시겠습니까?"), gui::vbOKCancel,
                         pelorin::kMessageBoxTitle);
         }},
        {QStringLiteral("box-yes-no-cancel"), QStringLiteral("message box: Yes/No/Cancel"),
         [] {
             gui::MsgBox(QStringLiteral("바뀐 내용을 저장하시겠습니까?"),
                         gui::vbYesNoCancel + gui::vbExclamation, pelorin::kMessageBoxTitle);
         }},
        {QStringLiteral("box-error"), QStringLiteral("message box: error (OK)"),
         [] {
             gui::MsgBox(QStringLiteral("업데이트 정보를 가져오지 못했습니다."), gui::vbCritical,
                         pelorin::kMessageBoxTitle);
         }},
        {QStringLiteral("client-box-registry-damage"),
         QStringLiteral("mail client: a damaged registry hive (message box)"),
         [] {
             gui::MsgBox(mailclient::app::hiveDamageText(sampleHiveDamage()),
                         gui::vbOKOnly + gui::vbExclamation, QStringLiteral("펠로린 메일"));
         }},
        {QStringLiteral("client-box-profile-damage"),
         QStringLiteral("mail client: a damaged profile database (message box)"),
         [] {
             gui::MsgBox(mailclient::app::rebuiltProfileText(sampleRebuiltProfile()),
                         gui::vbOKOnly + gui::vbExclamation, QStringLiteral("펠로린 메일"));
         }},
        {QStringLiteral("client-box-mail-not-recorded"),
         QStringLiteral("mail client: new mail not recorded, the disk full (message box)"),
         [] {
             // ENOSPC is the standard errno for a full disk, matching the disk-full case this
             // picture shows.
             gui::MsgBox(mailclient::app::unrecordedMailText(QStringLiteral("받은 편지함"),
                                                             kUserHome + QStringLiteral("/mail"),
                                                             ENOSPC, QString()),
                         gui::vbOKOnly + gui::vbExclamation, QStringLiteral("펠로린 메일"));
         }},
        {QStringLiteral("client-folder-picker"), QStringLiteral("mail client: folder picker"),
         [&] {
             // The picker lives on the stack, parented to the explorer, and exec() returns once
             // the driver rejects it.
             mailclient::app::FolderPickerDialog picker(*ns, program.windows().front());
             picker.exec();
         }},
        {QStringLiteral("help-friend"), QStringLiteral("help pop-up of the friend/spammer page"),
         [] { FriendHelpForm::ShowAt(1500, 1500); }},
        {QStringLiteral("help-private"), QStringLiteral("help pop-up of the rules page"),
         [] { PrivateHelpForm::ShowAt(1500, 1500); }},
        {QStringLiteral("guide-1"), QStringLiteral("setup guide page 1"),
         [] { GuideForm1().exec(); }},
        {QStringLiteral("guide-2"), QStringLiteral("setup guide page 2"),
         [] { GuideForm2().exec(); }},
        {QStringLiteral("guide-3"), QStringLiteral("setup guide page 3"),
         [] { GuideForm3().exec(); }},
        {QStringLiteral("guide-4"), QStringLiteral("setup guide page 4"),
         [] { GuideForm4().exec(); }},
        {QStringLiteral("guide-5"), QStringLiteral("setup guide page 5"),
         [] { GuideForm5().exec(); }},
        {QStringLiteral("guide-6"), QStringLiteral("setup guide page 6"),
         [] { GuideForm6().exec(); }},
    };
    // The handler must be registered before run(), because run() only returns once the window has
    // been answered.
    for (const Modal& entry : modal) {
        pictureThenClose(entry.name, entry.what);
        entry.run();
        QTest::qWait(100);
    }
    // Modal windows the driver could not handle are added to the problems and so to the exit code.
    for (const QString& failure : driver.failures()) camera.problem(failure);

    // The add-in's shut-down removes its tray icon and then unloads every
    // form; unloading them first would leave the icon behind, to be destroyed
    // with the application after the widgets it needs.
    program.shutdown();
    // Waits up to 300 x 100 ms for the shut-down to finish.
    for (int i = 0; i < 300 && !program.isShutDown(); ++i) QTest::qWait(100);
    if (!program.isShutDown()) camera.problem(QStringLiteral("the mail client did not shut down"));
    return camera.problems() == 0 ? 0 : 1;
}

}  // namespace

// One executable plays both roles: with the child variable set it takes the pictures; without it,
// it starts one child per desktop and writes the index.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildVariable)) return runOnDesktop(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The folder is made absolute so that the child, started with another environment, writes to
    // the same place.
    const QString folder =
        QDir(args.size() > 1 ? args[1] : QStringLiteral("/work/pictures")).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    QStringList index;
    QStringList failed;
    // The small desktop comes first; a desktop that cannot be made ends the whole run at once with
    // 1.
    for (const QSize screen : {QSize(1024, 768), QSize(1600, 1000)}) {
        testsupport::DesktopSession desktop(screen);
        if (!desktop.problem().isEmpty()) {
            std::fprintf(stderr, "no desktop of %dx%d: %s\n", screen.width(), screen.height(),
                         qPrintable(desktop.problem()));
            return 1;
        }
        QProcess child;
        QProcessEnvironment env = desktop.environment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        env.insert(QString::fromLatin1(kFolderVariable), folder);
        child.setProcessEnvironment(env);
        // The child's standard error passes straight through to this process's, while its standard
        // output, the picture lines, is kept to be read.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The same executable is started with no arguments; the environment alone tells it to take
        // pictures.
        child.start(QCoreApplication::applicationFilePath(), {});
        const QString desktopName =
            QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        // A child gets 10 minutes; one that runs over is killed and its desktop reported as
        // failed, though its picture lines are still read.
        if (!child.waitForFinished(600000)) {
            child.kill();
            child.waitForFinished();
            failed << QStringLiteral(
                          "on %1 the pictures did not finish in 10 minutes and were "
                          "stopped")
                          .arg(desktopName);
        } else if (child.exitStatus() == QProcess::CrashExit) {
            failed << QStringLiteral("on %1 the picture program crashed (see the lines above)")
                          .arg(desktopName);
        } else if (child.exitCode() != 0) {
            failed << QStringLiteral("on %1 some windows could not be taken (see the lines above)")
                          .arg(desktopName);
        }
        // Only lines carrying '|' are picture lines; anything else the child printed is left out
        // of the index.
        for (const QString& line :
             QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            if (line.contains(u'|')) index << line;
    }
    // Sorting puts the lines in order of their file names, so the pictures of each window stand
    // together across both screens.
    index.sort();
    QFile file(folder + QStringLiteral("/index.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
        return 1;
    }
    QTextStream out(&file);
    out << "# picture | what it shows (pelorin-window-pictures)\n";
    for (const QString& line : index)
        out << line.section(u'|', 0, 0) << "  " << line.section(u'|', 1) << '\n';
    std::printf("%lld pictures in %s\n", static_cast<long long>(index.size()), qPrintable(folder));
    for (const QString& why : failed) std::fprintf(stderr, "%s\n", qPrintable(why));
    // Any desktop that timed out, crashed or reported problems makes the exit code 1, even though
    // the index was written.
    return failed.isEmpty() ? 0 : 1;
}
