// The add-in's toolbar on the mail-client program's explorer windows (in
// this process, offscreen): its buttons in order with captions, faces and
// group lines, three of them hidden; the user's clipboard text and picture
// kept through each build; disabled and enabled with the filter; each click
// acting on the selected mails (one and several, a contact skipped, nothing
// selected doing nothing); the empty-spam question; and the toolbar moving
// to a second explorer window and back when that one closes.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/forms/filtering_progress_form.h"
#include "PelorinOutlook/forms/mail_info_form.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/host/filtering_progress.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "e2e_home.h"
#include "mailclient/app/client_program.h"
#include "mailclient/app/command_bar_toolbars.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/model/application.h"
#include "mailclient/model/command_bars.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "platform/gui/form_list.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/test_support.h"

using namespace e2e;
namespace model = mailclient::model;
using ItemPtr = std::shared_ptr<model::Item>;

namespace {

// Upper bound for every polling wait in these tests, in milliseconds; the QTRY macros return as
// soon as their condition holds, so 60000 is only reached on failure.
constexpr int kWaitMs = 60000;

// One row per button of the add-in's command bar: the caption, the key of its face in MainForm's
// MenuIconList, whether a group line comes before it, and whether it is shown.
struct Expected {
    const char* caption;
    const char* face;
    bool group;
    bool visible;
};

// Rows are matched by index against bar->buttons(), so their order is the bar's order. Rows 1 to 3
// are hidden, and rows 2 and 3 must be the filtering and log buttons. Faces may repeat: "pl" and
// "tospam" each serve two buttons.
const Expected kButtons[] = {
    {"펠로린", "pl", true, true},
    {"환경설정", "pl", false, false},
    {"검사하기", "filtering", true, false},
    {"검사로그", "log", false, false},
    {"친구로추가", "friend", true, true},
    {"스패머로추가", "spammer", false, true},
    {"제목으로차단", "tospam", false, true},
    {"경고메일", "mail", true, true},
    {"메일정보", "info", false, true},
    {"스팸함비우기", "tospam", true, true},
};

// Brings a face or clipboard value to one comparable form: QImage first, else QPixmap. Both sides
// go to ARGB32, so == compares pixels rather than storage formats. A value that is neither stays a
// null image, which the face check catches.
QImage picture(const QVariant& value) {
    QImage image = qvariant_cast<QImage>(value);
    if (image.isNull()) image = qvariant_cast<QPixmap>(value).toImage();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The toolbar's shown buttons as "caption" or "|caption" after a group line.
QStringList shownButtons(QToolBar* toolbar) {
    QStringList shown;
    // Set by a shown separator and cleared by the next shown button, so that button gets the "|"
    // mark. Hidden separators are skipped by the visibility test and leave no mark.
    bool line = false;
    for (QAction* action : toolbar->actions()) {
        if (!action->isVisible()) continue;
        if (action->isSeparator()) {
            line = true;
            continue;
        }
        shown << (line ? QStringLiteral("|") : QString()) + action->text();
        line = false;
    }
    return shown;
}

// Returns the first non-separator action whose text matches exactly, or null. Visibility is not
// checked, so hidden buttons are found too.
QAction* actionFor(QToolBar* toolbar, const QString& caption) {
    for (QAction* action : toolbar->actions())
        if (!action->isSeparator() && action->text() == caption) return action;
    return nullptr;
}

}  // namespace

// QtTest runs these slots in declaration order against one running program, so later slots depend
// on earlier ones. For example, the empty-spam test needs the mails that
// buttonsActOnTheSelectedMails moved into the spam folder.
class ToolbarInClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void theToolbarShowsItsButtonsAndKeepsTheClipboard();
    void theProductButtonOpensTheFilterUsePage();
    void theToolbarFollowsTheFilter();
    void buttonsActOnTheSelectedMails();
    void theEmptySpamButtonAsksFirst();
    void theHiddenCheckButtonRunsTheStoredChoices();
    void aSecondExplorerTakesTheToolbarAndGivesItBack();
    void cleanupTestCase();

private:
    // Looks up the toolbar named "Pelorin" on that window. It returns null when the bar is not on
    // the window, which the second-explorer test relies on.
    QToolBar* toolbarOf(mailclient::app::ExplorerWindow* window) {
        return window->toolbars()->toolbar(QStringLiteral("Pelorin"));
    }
    // initTestCase checks that there is exactly one window at start, so front() is the first
    // explorer.
    mailclient::app::ExplorerWindow* firstWindow() { return program->windows().front(); }
    // Both text and picture must still be the user's after the toolbar is built. A failing check
    // here returns from this helper only, but the failure is still recorded for the calling test.
    void expectUserClipboard() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), userText);
        QCOMPARE(picture(data->imageData()), userPicture);
    }
    // Stores the raw message text in the folder through the profile. It then fetches the item
    // again by its entry id through the MAPI namespace, so the test holds the model's Item.
    ItemPtr put(const std::shared_ptr<model::MAPIFolder>& folder, const std::string& bytes) {
        auto info =
            program->application()->session().profile().addMessage(folder->entryId(), bytes, false);
        return program->application()
            ->GetNamespace(QStringLiteral("MAPI"))
            ->GetItemFromID(QString::fromStdString(info.entryId));
    }
    static std::string mail(const std::string& from, const std::string& subject) {
        static int serial = 0;
        return "Received: from mx.example.com by here\nFrom: " + from +
               "\nTo: me@example.org\nSubject: " + subject + "\nMessage-ID: <t" +
               std::to_string(++serial) + "@example.com>\n\nHello.\n";
    }

    std::unique_ptr<Home> home;
    // Answers message boxes from a script and records any that did not match; its failures are
    // checked after the tests that click and again at cleanup.
    std::unique_ptr<gui::ScriptedMessageBoxes> boxes;
    std::unique_ptr<mailclient::app::ClientProgram> program;
    // The text and picture the clipboard should hold; the last test replaces the text with a new
    // copy.
    QString userText = QStringLiteral("사용자가 복사한 글");
    QImage userPicture;
};

// The clipboard is filled before the program starts, so the first toolbar build already finds the
// user's data on it.
void ToolbarInClientTest::initTestCase() {
    home = std::make_unique<Home>();
    boxes = std::make_unique<gui::ScriptedMessageBoxes>();
    // A small solid-colour picture; it is compared pixel by pixel through picture().
    userPicture = QImage(7, 5, QImage::Format_ARGB32);
    userPicture.fill(QColor(200, 30, 40));
    auto* data = new QMimeData;
    data->setText(userText);
    data->setImageData(userPicture);
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);

    mailclient::app::ClientOptions options;
    options.home = home->path();
    program = std::make_unique<mailclient::app::ClientProgram>(options, true);
    QVERIFY(program->start());
    // Polls until the add-in's global exists and reports that it has started.
    QTRY_VERIFY_WITH_TIMEOUT(host::MainAddIn && host::MainAddIn->isStarted(), kWaitMs);
    QCOMPARE(program->windows().size(), size_t(1));
}

void ToolbarInClientTest::theToolbarShowsItsButtonsAndKeepsTheClipboard() {
    auto bar = host::MainAddIn->plMenuBar;
    QVERIFY(bar);
    QCOMPARE(bar->Name(), QStringLiteral("Pelorin"));
    QVERIFY(bar->Temporary() && bar->Visible() && bar->Enabled());
    // Ten buttons in all, three of them hidden, which leaves seven shown.
    QCOMPARE(bar->buttons().size(), size_t(10));
    for (size_t i = 0; i < 10; ++i) {
        const Expected& e = kButtons[i];
        const auto& button = bar->buttons()[i];
        QCOMPARE(button->Caption(), QString::fromUtf8(e.caption));
        QCOMPARE(button->Style(), int(model::msoButtonIconAndCaption));
        QVERIFY2(button->BeginGroup() == e.group, e.caption);
        QVERIFY2(button->Visible() == e.visible, e.caption);
        QVERIFY2(button->Temporary(), e.caption);
        QVERIFY2(button->TooltipText().isEmpty() && button->Tag().isEmpty(), e.caption);
        const QImage face = picture(button->face());
        QVERIFY2(!face.isNull(), e.caption);
        // The face is compared with the icon stored under the row's face key, both passed through
        // picture().
        QVERIFY2(face == picture(QVariant::fromValue(
                             MainForm::instance().MenuIconList.value(QString::fromUtf8(e.face)))),
                 e.caption);
    }
    QCOMPARE(host::MainAddIn->plFilteringButton, bar->buttons()[2]);
    QCOMPARE(host::MainAddIn->plFilterLogButton, bar->buttons()[3]);

    QToolBar* toolbar = toolbarOf(firstWindow());
    QVERIFY(toolbar);
    // Seven entries: ten buttons less three hidden. Group lines show as "|" on 친구로추가, 경고메일 and
    // 스팸함비우기.
    QCOMPARE(shownButtons(toolbar),
             // The first button's group line has nothing to its left to divide.
             (QStringList{"펠로린", "|친구로추가", "스패머로추가", "제목으로차단", "|경고메일",
                          "메일정보", "|스팸함비우기"}));
    // Each shown Qt action also carries an icon, not just the command-bar button.
    for (QAction* action : toolbar->actions())
        if (action->isVisible() && !action->isSeparator())
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    expectUserClipboard();
    firstWindow()->resize(900, 420);
    testsupport::GrabPicture(firstWindow(), QStringLiteral("explorer_toolbar"));
}

void ToolbarInClientTest::theProductButtonOpensTheFilterUsePage() {
    // Clicking the product button must leave the filter-use page loaded and visible. It is
    // unloaded afterwards so no form is left for later tests.
    actionFor(toolbarOf(firstWindow()), QStringLiteral("펠로린"))->trigger();
    QWidget* page = settings::LoadPage(QStringLiteral("M_Filter"));
    QVERIFY(page && page->isVisible());
    QCOMPARE(page->metaObject()->className(), "settings::FilterUseForm");
    gui::UnloadForm(page);
}

void ToolbarInClientTest::theToolbarFollowsTheFilter() {
    QToolBar* toolbar = toolbarOf(firstWindow());
    // EnableToolbar is mirrored on the QToolBar's enabled state. It ends enabled so the later
    // clicks act.
    host::MainAddIn->EnableToolbar(false);
    QVERIFY(!toolbar->isEnabled());
    host::MainAddIn->EnableToolbar(true);
    QVERIFY(toolbar->isEnabled());
}

void ToolbarInClientTest::buttonsActOnTheSelectedMails() {
    auto ns = program->application()->GetNamespace(QStringLiteral("MAPI"));
    auto inbox = ns->GetDefaultFolder(model::olFolderInbox);
    // Not a watched folder: the new-mail check leaves these alone.
    auto archive = inbox->Folders()->Add(QStringLiteral("보관"));
    const ItemPtr first = put(archive, mail("A <a@one.example>", "first"));
    const ItemPtr second = put(archive, mail("B <b@two.example>", "second"));
    const ItemPtr contact =
        put(ns->GetDefaultFolder(model::olFolderContacts),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kim\r\nEMAIL:kim@three.example\r\nEND:VCARD\r\n");
    auto explorer = program->application()->ActiveExplorer();
    QToolBar* toolbar = toolbarOf(firstWindow());
    // Walks UserEmailList from MoveFirst until GetNextData returns False, collecting the addresses
    // not deleted and with flag 0. These are the entries the check below reads as spammers.
    auto spammers = [] {
        QStringList found;
        engine::UserEmailList->MoveFirst();
        while (engine::UserEmailList->GetNextData() != vb::False)
            if (engine::UserEmailList->Filter_Del() == vb::False &&
                engine::UserEmailList->Filter_Flag() == 0)
                found << engine::UserEmailList->Filter_Email();
        return found;
    };
    const QStringList before = spammers();

    // Nothing selected: nothing happens.
    explorer->setSelection({});
    // All five selection buttons, warning mail included, must leave the list and forms untouched
    // when nothing is selected.
    for (const char* caption :
         {"친구로추가", "스패머로추가", "제목으로차단", "경고메일", "메일정보"})
        actionFor(toolbar, QString::fromUtf8(caption))->trigger();
    QCOMPARE(spammers(), before);
    QVERIFY(!gui::Loaded<forms::MailInfoForm>());

    // Mail information: a contact first shows nothing, a mail first shows it.
    explorer->setSelection({contact, first});
    actionFor(toolbar, QStringLiteral("메일정보"))->trigger();
    QVERIFY(!gui::Loaded<forms::MailInfoForm>());
    explorer->setSelection({first});
    actionFor(toolbar, QStringLiteral("메일정보"))->trigger();
    QVERIFY(gui::Loaded<forms::MailInfoForm>() && gui::Loaded<forms::MailInfoForm>()->isVisible());
    gui::Unload<forms::MailInfoForm>();

    // Several senders to the spammer list at once; the contact is skipped.
    engine::Option_ToSpammer_Ask = vb::False;
    explorer->setSelection({first, contact, second});
    actionFor(toolbar, QStringLiteral("스패머로추가"))->trigger();
    // Takes whatever follows the earlier count. For example, with 3 entries before and 5 after,
    // mid(3) gives the two new ones in selection order: one.example, then two.example.
    const QStringList added = spammers().mid(before.size());
    QCOMPARE(added.size(), 2);
    QVERIFY(added[0].contains(QStringLiteral("one.example")));
    QVERIFY(added[1].contains(QStringLiteral("two.example")));
    // Each added sender's mail is moved into the default spam folder and marked read.
    for (const ItemPtr& item : {first, second}) {
        auto folder = std::dynamic_pointer_cast<model::MAPIFolder>(item->Parent());
        QCOMPARE(folder->Name(), engine::kDefaultSpamFolderName);
        QVERIFY(!item->UnRead());
    }
    auto contactFolder = std::dynamic_pointer_cast<model::MAPIFolder>(contact->Parent());
    // The contact stayed in a folder whose default item type is 2, the contacts folder's, so it
    // was skipped rather than moved.
    QCOMPARE(contactFolder->DefaultItemType(), 2);
    QVERIFY2(boxes->failures().isEmpty(), qPrintable(boxes->failures().join('\n')));
}

void ToolbarInClientTest::theEmptySpamButtonAsksFirst() {
    QToolBar* toolbar = toolbarOf(firstWindow());
    auto spam = engine::DefaultSpamFolder;
    QVERIFY(spam);
    // Holds the two mails moved by the previous test, so held is greater than 0.
    const int held = spam->Items()->Count();
    QVERIFY(held > 0);
    const QString question = QStringLiteral(
        "지운 메일은 다시 복구할 수 없습니다.\r\n"
        "지금 스팸함을 비우시겠습니까?");
    // Queues the answer for the next box with this text: No leaves the folder as it was, then Yes
    // empties it.
    boxes->expect(gui::vbNo, question);
    actionFor(toolbar, QStringLiteral("스팸함비우기"))->trigger();
    QCOMPARE(spam->Items()->Count(), held);
    boxes->expect(gui::vbYes, question);
    actionFor(toolbar, QStringLiteral("스팸함비우기"))->trigger();
    QCOMPARE(spam->Items()->Count(), 0);
    QVERIFY2(boxes->failures().isEmpty(), qPrintable(boxes->failures().join('\n')));
    // The last box shown must carry the button's caption as its title and the Information plus
    // YesNo style.
    const gui::ShownBox& shown = boxes->shown().back();
    QCOMPARE(shown.title, QStringLiteral("스팸함비우기"));
    QCOMPARE(shown.style, int(gui::vbInformation + gui::vbYesNo));
}

void ToolbarInClientTest::theHiddenCheckButtonRunsTheStoredChoices() {
    // Hidden, it takes no click; shown, with the start window switched off,
    // it runs at once with the stored choices.
    auto button = host::MainAddIn->plFilteringButton;
    // With the start window switched off, these stored choices are used directly.
    engine::Option_Filtering_Ask = vb::False;
    engine::Option_Filtering_Folder = 0;
    button->Execute();
    QVERIFY(!gui::Loaded<forms::FilteringProgressForm>());
    button->setVisible(true);
    button->Execute();
    auto* progress = gui::Loaded<forms::FilteringProgressForm>();
    QVERIFY(progress && progress->isVisible());
    QCOMPARE(host::BatchRunning, vb::False);
    gui::Unload<forms::FilteringProgressForm>();
    // Hidden again so the button matches its kButtons row for the rest of the run.
    button->setVisible(false);
}

void ToolbarInClientTest::aSecondExplorerTakesTheToolbarAndGivesItBack() {
    // The user copies something else between the builds.
    userText = QStringLiteral("두 번째로 복사한 글");
    auto* data = new QMimeData;
    data->setText(userText);
    data->setImageData(userPicture);
    QGuiApplication::clipboard()->setMimeData(data);

    auto inbox = program->application()
                     ->GetNamespace(QStringLiteral("MAPI"))
                     ->GetDefaultFolder(model::olFolderInbox);
    auto* second = program->openExplorer(inbox);
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(toolbarOf(second) != nullptr, kWaitMs);
    // Only one window holds the toolbar at a time: the first window has lost it.
    QVERIFY(!toolbarOf(firstWindow()));
    QCOMPARE(host::MainAddIn->explorer(), second->explorer());
    // The second window shows the same seven buttons.
    QCOMPARE(shownButtons(toolbarOf(second)).size(), 7);
    expectUserClipboard();

    second->close();
    // Closing the second window hands the toolbar and the add-in's explorer back to the first
    // window.
    QTRY_VERIFY_WITH_TIMEOUT(toolbarOf(firstWindow()) != nullptr, kWaitMs);
    QCOMPARE(host::MainAddIn->explorer(), firstWindow()->explorer());
    QCOMPARE(shownButtons(toolbarOf(firstWindow())).size(), 7);
    expectUserClipboard();
}

void ToolbarInClientTest::cleanupTestCase() {
    // The program is shut down before the final check, so a box left unanswered during shutdown
    // also fails the run.
    if (program) program->shutdown();
    program.reset();
    QVERIFY2(boxes->failures().isEmpty(), qPrintable(boxes->failures().join('\n')));
}

QTEST_MAIN(ToolbarInClientTest)
#include "e2e_toolbar_qtest.moc"
