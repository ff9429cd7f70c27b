// The client's windows for what the add-in and the user do beside the mail
// list: a displayed mail opens its reading window, the folder tree deletes
// and moves folders (the add-in sees FolderRemove), and a huge subject is
// cut short in the preview instead of freezing it; a mail whose page Qt
// cannot lay out quickly (tables in tables, tags never closed) shows its
// text, and headers that look like markup show as text.
#include "mailclient/app/client_program.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/app/folder_actions.h"
#include "mailclient/app/folder_picker_dialog.h"
#include "mailclient/app/folder_tree.h"
#include "mailclient/app/message_list.h"
#include "mailclient/app/message_preview.h"
#include "mailclient/app/reading_window.h"
#include "mailclient/model/application.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/inspectors.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/scripted_folder_picker.h"
#include "mailclient/model/session.h"
#include "platform/gui/message_box_service.h"
#include "test_home.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <cstdlib>
#include <filesystem>

using namespace mailclient::app;
using mailclient::app::testing::TestHome;
namespace model = mailclient::model;

class ReadingAndFoldersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void displayOpensOneReadingWindowEach();
    void folderTreeDeletesAndMovesFolders();
    void folderTreeFollowsFoldersMadeWhileRunning();
    void hugeSubjectIsCutShortInThePreview();
    void previewShowsTheMailsOwnColours_data();
    void previewShowsTheMailsOwnColours();
    void previewClearsWhenItsMailLeavesTheList();
    void previewShowsDeepPagesAsText_data();
    void previewShowsDeepPagesAsText();
    void previewShowsMarkupInHeadersAsText();
    void windowsAtTheirSmallestShowEveryFolderNameWhole();

private:
    std::shared_ptr<model::Item> deliver(const std::shared_ptr<model::MAPIFolder>& folder,
                                         const std::string& bytes);
    // Delivers the mail to the empty Inbox and selects it in the list.
    void selectOnlyMail(const std::string& bytes);
    std::unique_ptr<TestHome> home_;
    std::unique_ptr<ClientProgram> program_;
    ExplorerWindow* window_ = nullptr;
    std::shared_ptr<model::NameSpace> ns_;
};

namespace {

const std::string kMailWithAttachment =
    "From: 김철수 <kim@example.com>\nTo: me@example.org\nSubject: 회의 자료 보내드립니다\n"
    "Date: Mon, 02 Nov 2026 10:00:00 +0900\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain; charset=UTF-8\n\n"
    "내일 회의 자료입니다.\n--b\nContent-Type: application/pdf; name=\"자료.pdf\"\n"
    "Content-Disposition: attachment; filename=\"자료.pdf\"\nContent-Transfer-Encoding: base64\n\n"
    "JVBERi0xLjQK\n--b--\n";

// Every folder the tree shows, as "parent/child" paths of names (the unread
// count after a name left off), and the label of each.
QMap<QString, QString> shownFolders(const FolderTree* tree) {
    static const QRegularExpression count(QStringLiteral(" \\(\\d+\\)$"));
    QMap<QString, QString> shown;
    for (QTreeWidgetItemIterator it(const_cast<FolderTree*>(tree)); *it; ++it) {
        QString path;
        for (const QTreeWidgetItem* item = *it; item; item = item->parent())
            path.prepend(u'/' + item->text(0).remove(count));
        shown.insert(path.mid(1), (*it)->text(0));
    }
    return shown;
}

}  // namespace

void ReadingAndFoldersTest::init() {
    home_ = std::make_unique<TestHome>();
    program_ = testing::startClientWithWindows(*home_);
    QVERIFY(program_);
    window_ = program_->windows().front();
    ns_ = program_->application()->GetNamespace(QStringLiteral("MAPI"));
}

void ReadingAndFoldersTest::cleanup() {
    ns_.reset();
    program_.reset();
    home_.reset();
}

void ReadingAndFoldersTest::selectOnlyMail(const std::string& bytes) {
    auto inbox = ns_->GetDefaultFolder(model::olFolderInbox);
    deliver(inbox, bytes);
    window_->folderChanged(inbox->entryId());
    MessageList* list = window_->messageList();
    QTRY_COMPARE(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
}

std::shared_ptr<model::Item> ReadingAndFoldersTest::deliver(
    const std::shared_ptr<model::MAPIFolder>& folder, const std::string& bytes) {
    auto info =
        program_->application()->session().profile().addMessage(folder->entryId(), bytes, false);
    return ns_->GetItemFromID(QString::fromStdString(info.entryId));
}

void ReadingAndFoldersTest::displayOpensOneReadingWindowEach() {
    auto inbox = ns_->GetDefaultFolder(model::olFolderInbox);
    auto mail = deliver(inbox, kMailWithAttachment);
    auto inspectors = program_->application()->Inspectors();

    mail->Display();
    QTRY_COMPARE(program_->readingWindows().size(), std::size_t(1));
    ReadingWindow* reading = program_->readingWindows().front();
    QVERIFY(reading->isVisible());
    QCOMPARE(reading->inspector()->CurrentItem(), mail);
    QVERIFY(reading->windowTitle().startsWith(QStringLiteral("회의 자료 보내드립니다")));
    MessagePreview* preview = reading->preview();
    QCOMPARE(preview->subjectText(), QStringLiteral("회의 자료 보내드립니다"));
    QCOMPARE(preview->senderText(), QStringLiteral("보낸 사람: 김철수 <kim@example.com>"));
    QVERIFY(preview->receivedText().startsWith(QStringLiteral("받은 날짜: 2026-11-02")));
    // The size in Korean, as the rest of the pane is.
    QVERIFY2(preview->attachmentsText().contains(QStringLiteral("자료.pdf (9 바이트)")),
             qPrintable(preview->attachmentsText()));
    QVERIFY(preview->bodyText().contains(QStringLiteral("내일 회의 자료입니다.")));
    reading->resize(640, 420);
    QVERIFY(reading->grab().save(QStringLiteral(SCREENSHOT_DIR "/mailclient-reading-window.png")));

    // Each Display is a window of its own.
    mail->Display();
    QTRY_COMPARE(program_->readingWindows().size(), std::size_t(2));
    QCOMPARE(inspectors->Count(), 2);

    // Closed by the user: its inspector closes (Close raised once).
    auto firstInspector = reading->inspector();
    QSignalSpy closed(firstInspector.get(), &model::Inspector::CloseEvent);
    reading->close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(inspectors->Count(), 1);
    QCOMPARE(program_->readingWindows().size(), std::size_t(1));

    // Closed through the model (by an add-in): the window goes.
    inspectors->Item(1)->Close();
    QTRY_VERIFY(program_->readingWindows().empty());
    QCOMPARE(inspectors->Count(), 0);
}

void ReadingAndFoldersTest::folderTreeDeletesAndMovesFolders() {
    auto store = std::dynamic_pointer_cast<model::MAPIFolder>(
        ns_->GetDefaultFolder(model::olFolderInbox)->Parent());
    auto inbox = ns_->GetDefaultFolder(model::olFolderInbox);
    auto deleted = ns_->GetDefaultFolder(model::olFolderDeletedItems);
    auto project = inbox->Folders()->Add(QStringLiteral("프로젝트"));
    auto archive = store->Folders()->Add(QStringLiteral("보관"));
    auto spam = deleted->Folders()->Add(QStringLiteral("[스팸함]"));
    window_->reloadFolders();
    // The add-in watches the folders under Deleted Items.
    int removedUnderDeleted = 0;
    auto binding = deleted->Folders()->BindFolderRemove([&] { ++removedUnderDeleted; });

    FolderTree* tree = window_->folderTree();
    FolderActions* actions = window_->folderActions();
    gui::ScriptedMessageBoxes boxes;
    model::ScriptedFolderPicker picker;

    // Default folders and the store stay where they are.
    for (const auto& fixed : {inbox, deleted, store}) {
        tree->select(fixed);
        QVERIFY2(!actions->deleteAction()->isEnabled(), qPrintable(fixed->Name()));
        QVERIFY(!actions->moveAction()->isEnabled());
    }

    // Deleting a folder elsewhere moves it into Deleted Items.
    tree->select(project);
    QVERIFY(actions->deleteAction()->isEnabled());
    boxes.expect(gui::vbYes, QStringLiteral("'프로젝트' 폴더를 지운 편지함으로 옮기시겠습니까?"));
    actions->deleteAction()->trigger();
    QCOMPARE(project->Parent(), std::static_pointer_cast<model::ModelObject>(deleted));
    QCOMPARE(tree->currentFolder(), project);  // still shown, in its new place

    // Moving it out again: the destination comes from the folder picker.
    picker.expectFolderPath(QStringLiteral("보관"));
    actions->moveAction()->trigger();
    QCOMPARE(project->Parent(), std::static_pointer_cast<model::ModelObject>(archive));
    QTRY_COMPARE(removedUnderDeleted, 1);

    // A cancelled pick and a move into itself change nothing.
    picker.expectCancel();
    QVERIFY(!actions->moveFolder(archive));
    picker.expectFolderPath(QStringLiteral("보관/프로젝트"));
    boxes.expect(gui::vbOK, QStringLiteral("'보관' 폴더를 옮기지 못했습니다."));
    QVERIFY(!actions->moveFolder(archive));
    QCOMPARE(archive->Parent(), std::static_pointer_cast<model::ModelObject>(store));
    QVERIFY2(
        boxes.shown().back().prompt.contains(QStringLiteral("그 안의 폴더로 옮길 수 없습니다")),
        qPrintable(boxes.shown().back().prompt));

    // Deleting inside Deleted Items removes the folder for good, after asking.
    const QString spamId = spam->EntryID();
    tree->select(spam);
    boxes.expect(gui::vbNo, QStringLiteral("완전히"));
    actions->deleteAction()->trigger();
    QCOMPARE(ns_->GetFolderFromID(spamId), spam);
    boxes.expect(gui::vbYes, QStringLiteral("'[스팸함]' 폴더와 그 안의 메일을 모두 완전히"));
    actions->deleteAction()->trigger();
    bool gone = false;
    try {
        ns_->GetFolderFromID(spamId);
    } catch (const std::exception&) {
        gone = true;
    }
    QVERIFY(gone);
    QTRY_COMPARE(removedUnderDeleted, 2);
    QCOMPARE(tree->currentFolder(), deleted);  // the window shows its parent now
    QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(QLatin1Char('\n'))));
    QVERIFY2(picker.failures().isEmpty(), qPrintable(picker.failures().join(QLatin1Char('\n'))));
}

void ReadingAndFoldersTest::folderTreeFollowsFoldersMadeWhileRunning() {
    namespace fs = std::filesystem;
    FolderTree* tree = window_->folderTree();
    auto inbox = ns_->GetDefaultFolder(model::olFolderInbox);
    auto deleted = ns_->GetDefaultFolder(model::olFolderDeletedItems);
    const QString store =
        inbox->Parent() ? std::dynamic_pointer_cast<model::MAPIFolder>(inbox->Parent())->Name()
                        : QString();
    const QString inboxPath = store + u'/' + inbox->Name();
    const QString deletedPath = store + u'/' + deleted->Name();
    QVERIFY(shownFolders(tree).contains(inboxPath));

    // The add-in makes its spam folder while the client runs (at its start or
    // from a page): the tree shows it without being told, and mail put into
    // it is counted there.
    auto spam = deleted->Folders()->Add(QStringLiteral("[펠로린함]"));
    const QString spamPath = deletedPath + QStringLiteral("/[펠로린함]");
    QTRY_VERIFY(shownFolders(tree).contains(spamPath));
    deliver(spam, "From: a@example.com\nSubject: caught\n\nspam\n");
    QTRY_COMPARE(shownFolders(tree).value(spamPath), QStringLiteral("[펠로린함] (1)"));

    // Moved by the add-in: shown in its new place only.
    spam->MoveTo(inbox);
    const QString movedPath = inboxPath + QStringLiteral("/[펠로린함]");
    QTRY_VERIFY(shownFolders(tree).contains(movedPath) && !shownFolders(tree).contains(spamPath));

    // Another program makes a Maildir folder, renames it, moves it and removes it.
    auto& profile = program_->application()->session().profile();
    const fs::path inboxDir = profile.folder(inbox->entryId()).dir;
    const fs::path made = inboxDir / "외부 폴더";
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(made / sub);
    QTRY_VERIFY(shownFolders(tree).contains(inboxPath + QStringLiteral("/외부 폴더")));
    const fs::path renamed = inboxDir / "바뀐 이름";
    fs::rename(made, renamed);
    QTRY_VERIFY(shownFolders(tree).contains(inboxPath + QStringLiteral("/바뀐 이름")) &&
                !shownFolders(tree).contains(inboxPath + QStringLiteral("/외부 폴더")));
    // A folder inside a folder made from outside is followed too.
    fs::create_directories(renamed / "안쪽" / "cur");
    QTRY_VERIFY(shownFolders(tree).contains(inboxPath + QStringLiteral("/바뀐 이름/안쪽")));
    const fs::path deletedDir = profile.folder(deleted->entryId()).dir;
    fs::rename(renamed, deletedDir / "바뀐 이름");
    QTRY_VERIFY(shownFolders(tree).contains(deletedPath + QStringLiteral("/바뀐 이름/안쪽")) &&
                !shownFolders(tree).contains(inboxPath + QStringLiteral("/바뀐 이름")));

    // The folder shown in the window is removed by another program: the
    // window shows the Inbox instead of a folder that is gone.
    tree->select(deleted->Folders()->Item(QStringLiteral("바뀐 이름")));
    QVERIFY(window_->windowTitle().contains(QStringLiteral("바뀐 이름")));
    fs::remove_all(deletedDir / "바뀐 이름");
    QTRY_VERIFY(!shownFolders(tree).contains(deletedPath + QStringLiteral("/바뀐 이름")));
    QTRY_COMPARE(tree->currentFolder(), inbox);
}

void ReadingAndFoldersTest::hugeSubjectIsCutShortInThePreview() {
    auto inbox = ns_->GetDefaultFolder(model::olFolderInbox);
    const std::string huge(1 << 20, 'A');
    deliver(inbox, "From: spam@example.com\nSubject: " + huge +
                       "\nDate: Mon, 02 Nov 2026 10:00:00 +0900\n\n본문은 보여야 합니다.\n");
    window_->folderChanged(inbox->entryId());
    MessageList* list = window_->messageList();
    QTRY_COMPARE(list->topLevelItemCount(), 1);
    QVERIFY(list->topLevelItem(0)->text(MessageList::SubjectColumn).size() <= 301);
    list->setCurrentItem(list->topLevelItem(0));
    MessagePreview* preview = window_->preview();
    QTRY_VERIFY(preview->bodyText().contains(QStringLiteral("본문은 보여야 합니다.")));
    QVERIFY(preview->subjectText().size() <= 301);
    QVERIFY(preview->subjectText().endsWith(QChar(0x2026)));
    // The body keeps a useful share of the window.
    auto* body = preview->findChild<QTextBrowser*>(QStringLiteral("body"));
    QVERIFY(body);
    QTRY_VERIFY(body->isVisible() && body->height() > preview->height() / 3);
    QVERIFY(window_->grab().save(QStringLiteral(SCREENSHOT_DIR "/mailclient-huge-subject.png")));

    // Moved away through the model (as an add-in's run does): it leaves the list.
    ns_->GetDefaultFolder(model::olFolderInbox)
        ->Items()
        ->Item(1)
        ->Move(ns_->GetDefaultFolder(model::olFolderDeletedItems));
    QTRY_COMPARE(list->topLevelItemCount(), 0);
}

namespace {

// Pixels of the picture within a small distance of the colour.
int pixelsNear(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                             std::abs(c.blue() - colour.blue()) <
                         40
                     ? 1
                     : 0;
        }
    return n;
}

std::string htmlMail(const std::string& subject, const std::string& html) {
    return "From: promo@example.com\nSubject: " + subject +
           "\nDate: Mon, 02 Nov 2026 10:00:00 +0900\nMIME-Version: 1.0\n"
           "Content-Type: text/html; charset=UTF-8\n\n" +
           html + "\n";
}

}  // namespace

void ReadingAndFoldersTest::previewShowsTheMailsOwnColours_data() {
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("page");
    QTest::newRow("body text and bgcolor (the demo's casino mail)")
        << QString::fromStdString(
               htmlMail("casino",
                        "<html><body bgcolor='#000' text='#ff0'><h1>500 FREE SPINS</h1>"
                        "<p>Claim your bonus now, no deposit required!</p></body></html>"))
        << QColor(255, 255, 0) << QColor(0, 0, 0);
    QTest::newRow("text colour only, on a white page")
        << QString::fromStdString(htmlMail(
               "pale", "<html><body text=\"#c00000\"><h1>빨간 글씨의 큰 제목</h1></body></html>"))
        << QColor(0xc0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("colours in the body's style")
        << QString::fromStdString(
               htmlMail("styled",
                        "<html><body style=\"color: #ffffff; background-color: #000080\">"
                        "<h1>WHITE ON NAVY</h1></body></html>"))
        << QColor(255, 255, 255) << QColor(0, 0, 0x80);
    QTest::newRow("no colours: black on white")
        << QString::fromStdString(
               htmlMail("plain html", "<html><body><h1>보통 메일입니다</h1></body></html>"))
        << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("plain text: black on white")
        << QStringLiteral(
               "From: a@example.com\nSubject: text\nDate: Mon, 02 Nov 2026 10:00:00 +0900\n\n"
               "MMMMMMMM 글자만 있는 메일입니다 MMMMMMMM\n")
        << QColor(0, 0, 0) << QColor(255, 255, 255);
}

void ReadingAndFoldersTest::previewShowsTheMailsOwnColours() {
    QFETCH(QString, mail);
    QFETCH(QColor, text);
    QFETCH(QColor, page);
    // A desktop of dark colours (light text on dark ground) must not decide a mail's page.
    QPalette dark = window_->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    window_->setPalette(dark);
    selectOnlyMail(mail.toStdString());
    if (QTest::currentTestFailed()) return;
    MessagePreview* preview = window_->preview();
    QTRY_VERIFY(!preview->bodyText().isEmpty());
    auto* body = preview->findChild<QTextBrowser*>(QStringLiteral("body"));
    QVERIFY(body);
    window_->show();
    const QImage picture = body->viewport()->grab().toImage();
    QVERIFY(picture.save(
        QStringLiteral(SCREENSHOT_DIR "/mailclient-preview-%1.png")
            .arg(QString::fromLatin1(QTest::currentDataTag()).section(u' ', 0, 0).remove(u':'))));
    // The page is the mail's own, and its text is drawn in the mail's colour.
    QCOMPARE(picture.pixelColor(picture.width() - 3, picture.height() - 3), page);
    QVERIFY2(pixelsNear(picture, text) > 30,
             qPrintable(
                 QStringLiteral("%1 pixels of the text's colour").arg(pixelsNear(picture, text))));
}

void ReadingAndFoldersTest::previewClearsWhenItsMailLeavesTheList() {
    auto inbox = ns_->GetDefaultFolder(model::olFolderInbox);
    auto kept = deliver(inbox, htmlMail("남는 메일", "<p>남습니다</p>"));
    auto moved = deliver(inbox, htmlMail("옮겨질 메일", "<p>옮겨집니다</p>"));
    window_->folderChanged(inbox->entryId());
    MessageList* list = window_->messageList();
    QTRY_COMPARE(list->topLevelItemCount(), 2);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->itemAt(list->topLevelItem(i)) == moved)
            list->setCurrentItem(list->topLevelItem(i));
    MessagePreview* preview = window_->preview();
    QTRY_COMPARE(preview->subjectText(), QStringLiteral("옮겨질 메일"));
    QCOMPARE(program_->application()->ActiveExplorer()->Selection()->Count(), 1);

    // A toolbar button of the add-in moves the selected mail through the model.
    moved->Move(ns_->GetDefaultFolder(model::olFolderDeletedItems));
    QTRY_COMPARE(list->topLevelItemCount(), 1);
    QTRY_VERIFY(preview->subjectText().isEmpty() && preview->bodyText().isEmpty());
    QCOMPARE(program_->application()->ActiveExplorer()->Selection()->Count(), 0);

    // The other mail, when shown, stays while something else leaves the folder.
    list->setCurrentItem(list->topLevelItem(0));
    QTRY_COMPARE(preview->subjectText(), QStringLiteral("남는 메일"));
    auto third = deliver(inbox, htmlMail("세 번째", "<p>잠깐</p>"));
    window_->folderChanged(inbox->entryId());
    QTRY_COMPARE(list->topLevelItemCount(), 2);
    third->Delete();
    QTRY_COMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(preview->subjectText(), QStringLiteral("남는 메일"));
    Q_UNUSED(kept);
}

void ReadingAndFoldersTest::previewShowsDeepPagesAsText_data() {
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("shown");
    const auto repeated = [](const char* piece, int n) {
        return QString::fromLatin1(piece).repeated(n).toStdString();
    };
    // Qt's layout overflows the stack on this one.
    QTest::newRow("3000 nested tables, HTML only")
        << QString::fromStdString(htmlMail("deep", repeated("<table><tr><td>", 3000) +
                                                       "깊은 곳의 글자" +
                                                       repeated("</td></tr></table>", 3000)))
        << QStringLiteral("깊은 곳의 글자");
    // ...and takes hours on this one; the mail's own text part is shown.
    QTest::newRow("30 nested two-cell tables, with a text part")
        << QStringLiteral(
               "From: promo@example.com\nSubject: alt\nDate: Mon, 02 Nov 2026 10:00:00 +0900\n"
               "MIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=b\n\n"
               "--b\nContent-Type: text/plain; charset=UTF-8\n\n글자로 된 본문입니다.\n"
               "--b\nContent-Type: text/html; charset=UTF-8\n\n%1\n--b--\n")
               .arg(QString::fromStdString(repeated("<table border=1><tr><td>a</td><td>", 30)))
        << QStringLiteral("글자로 된 본문입니다.");
}

void ReadingAndFoldersTest::previewShowsDeepPagesAsText() {
    QFETCH(QString, mail);
    QFETCH(QString, shown);
    selectOnlyMail(mail.toStdString());
    if (QTest::currentTestFailed()) return;
    MessagePreview* preview = window_->preview();
    QTRY_VERIFY2(preview->bodyText().contains(shown), qPrintable(preview->bodyText().left(200)));
    auto* body = preview->findChild<QTextBrowser*>(QStringLiteral("body"));
    QVERIFY(body && body->document()->rootFrame()->childFrames().isEmpty());
}

void ReadingAndFoldersTest::previewShowsMarkupInHeadersAsText() {
    // A picture of this machine that a header names, tall enough to see.
    QTemporaryDir local;
    QImage tall(40, 400, QImage::Format_RGB32);
    tall.fill(Qt::red);
    const QString picture = local.filePath(QStringLiteral("tall.png"));
    QVERIFY(tall.save(picture));
    const std::string subject = "<img src=\"" + picture.toStdString() + "\">" +
                                QString::fromLatin1("<td></tr>").repeated(25).toStdString();
    selectOnlyMail("From: <img src=\"" + picture.toStdString() + "\"> <a@example.com>\nSubject: " +
                   subject + "\nDate: Mon, 02 Nov 2026 10:00:00 +0900\n\n본문\n");
    if (QTest::currentTestFailed()) return;
    MessagePreview* preview = window_->preview();
    QTRY_VERIFY(preview->bodyText().contains(QStringLiteral("본문")));
    QCOMPARE(preview->subjectText(), QString::fromStdString(subject));
    // Each header is text: no picture read (it would show red).
    window_->show();
    for (const char* name : {"subject", "sender"}) {
        auto* label = preview->findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        QVERIFY2(pixelsNear(label->grab().toImage(), Qt::red) == 0, name);
    }
}

void ReadingAndFoldersTest::windowsAtTheirSmallestShowEveryFolderNameWhole() {
    // A long name and an unread count make the widest row.
    auto inbox = ns_->GetDefaultFolder(model::olFolderInbox);
    inbox->Folders()->Add(QStringLiteral("거래처 견적서와 계약서 보관함"));
    deliver(inbox, kMailWithAttachment);
    window_->reloadFolders();
    FolderPickerDialog picker(*ns_, window_);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    const std::vector<std::pair<const char*, QWidget*>> windows = {{"explorer", window_},
                                                                   {"folder picker", &picker}};
    for (const auto& [name, window] : windows) {
        window->resize(1, 1);
        QCoreApplication::processEvents();
        // The view's measures (the tree keeps them protected).
        const QAbstractItemView* tree = window->findChild<FolderTree*>();
        QVERIFY(tree);
        const int needed = tree->sizeHintForColumn(0);
        QVERIFY2(tree->viewport()->width() >= needed,
                 qPrintable(QStringLiteral("%1: %2 px for names needing %3 px")
                                .arg(QLatin1String(name))
                                .arg(tree->viewport()->width())
                                .arg(needed)));
        QVERIFY2(tree->viewport()->height() >= 4 * tree->sizeHintForRow(0),
                 qPrintable(QLatin1String(name)));
    }
}

QTEST_MAIN(ReadingAndFoldersTest)
#include "reading_and_folders_qtest.moc"
