// What the user confirms through the toolbar and the check log survives a
// kill of the mail-client program. This program, run again as a child,
// starts the client with the add-in and its windows (offscreen), then
// selects mails and clicks as a user does: two senders to the spammers
// without asking, a subject blocked through its dialog (its sender made a
// spammer, the special rule it offers and "don't ask again" ticked), in the
// check log a row's sender to the friends by domain, and last two senders
// to the friends through the dialog: the first confirmed, the second
// dialog left waiting. It says so. The test kills it with SIGKILL and
// starts the client again on the same home: every confirmed entry, the
// rule and the dialog's choices are there, and the sender whose dialog was
// never answered is not.
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/filter_result_form.h"
#include "PelorinOutlook/forms/to_block_filter.h"
#include "PelorinOutlook/forms/to_friend_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "e2e_home.h"
#include "e2e_kill.h"
#include "mailclient/app/client_program.h"
#include "mailclient/app/command_bar_toolbars.h"
#include "mailclient/app/explorer_window.h"
#include "mailclient/model/application.h"
#include "mailclient/model/explorers.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "platform/core/paths.h"
#include "platform/gui/form_list.h"
#include "platform/gui/list_view.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/modal_dialog_driver.h"

using namespace e2e;
using settingstest::control;
using settingstest::press;
namespace model = mailclient::model;
using ItemPtr = std::shared_ptr<model::Item>;

namespace {

constexpr int kWaitMs = 120000;
// Set in the child's environment: the home it runs the client on.
constexpr const char* kChildHome = "PELORIN_TOOLBAR_KILL_HOME";

// The senders and the blocked subject (all ASCII: the block dialog offers
// the English-subject rule).
const QString kFriendByDialog = QStringLiteral("a@one.example");
const QString kFriendUnanswered = QStringLiteral("z@never.example");
const QString kSpammerOne = QStringLiteral("b@two.example");
const QString kSpammerTwo = QStringLiteral("c@three.example");
const QString kBlockedSender = QStringLiteral("d@four.example");
const QString kBlockedSubject = QStringLiteral("Cheap pills today");
const QString kLogSender = QStringLiteral("e@five.example");
const QString kLogFriendDomain = QStringLiteral("@five.example");

std::string mail(const QString& from, const QString& subject) {
    static int serial = 0;
    return ("Received: from mx.example.com by here\nFrom: " + from.toStdString() +
            "\nTo: me@example.org\nSubject: " + subject.toStdString() + "\nMessage-ID: <k" +
            std::to_string(++serial) + "@example.com>\n\nHello.\n");
}

// The child: the client with its windows, the actions confirmed, the last
// dialog waiting for the kill. Anything wrong is printed and ends it.
int runChild(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString home = qEnvironmentVariable(kChildHome);
    platform::paths::setHome(home.toStdString());
    gui::ScriptedMessageBoxes boxes;
    testsupport::ModalDialogDriver driver;
    mailclient::app::ClientOptions options;
    options.home = home;
    mailclient::app::ClientProgram program(options, true);
    if (!program.start()) return SayFailed(QStringLiteral("the client did not start"));
    if (!QTest::qWaitFor([] { return host::MainAddIn && host::MainAddIn->isStarted(); }, kWaitMs))
        return SayFailed(QStringLiteral("the add-in did not start"));
    // No verdicts: their hit counts would write the lists in the background.
    engine::NewMailWatch = vb::False;

    auto ns = program.application()->GetNamespace(QStringLiteral("MAPI"));
    auto archive =
        ns->GetDefaultFolder(model::olFolderInbox)->Folders()->Add(QStringLiteral("보관"));
    auto put = [&](const QString& from, const QString& subject) -> ItemPtr {
        auto info = program.application()->session().profile().addMessage(
            archive->entryId(), mail(from, subject), false);
        return ns->GetItemFromID(QString::fromStdString(info.entryId));
    };
    const ItemPtr toFriend = put(kFriendByDialog, QStringLiteral("안녕하세요"));
    const ItemPtr unanswered = put(kFriendUnanswered, QStringLiteral("답 없는 창"));
    const ItemPtr spamOne = put(kSpammerOne, QStringLiteral("광고 하나"));
    const ItemPtr spamTwo = put(kSpammerTwo, QStringLiteral("광고 둘"));
    const ItemPtr toBlock = put(kBlockedSender, kBlockedSubject);
    const ItemPtr logged = put(kLogSender, QStringLiteral("검사된 메일"));

    auto explorer = program.application()->ActiveExplorer();
    QToolBar* toolbar = program.windows().front()->toolbars()->toolbar(QStringLiteral("Pelorin"));
    if (!toolbar) return SayFailed(QStringLiteral("no toolbar"));
    auto click = [&](const QString& caption) {
        for (QAction* action : toolbar->actions())
            if (!action->isSeparator() && action->text() == caption) return action->trigger();
        qWarning("no button %s", qPrintable(caption));
    };

    // Two spammers at once, without asking.
    engine::Option_ToSpammer_Ask = vb::False;
    explorer->setSelection({spamOne, spamTwo});
    click(QStringLiteral("스패머로추가"));
    // A subject blocked, its sender a spammer, the offered rule and "don't
    // ask again" ticked.
    driver.answerNext<forms::ToBlockFilter>([](forms::ToBlockFilter* dialog) {
        control<QCheckBox>(dialog, "cbEmail")->setChecked(true);
        control<QCheckBox>(dialog, "cbSpecial")->setChecked(true);
        control<QCheckBox>(dialog, "cbDontAsk")->setChecked(true);
        press(dialog, "cmdOK");
    });
    explorer->setSelection({toBlock});
    click(QStringLiteral("제목으로차단"));
    // The check log: a row's sender to the friends by its domain.
    auto* log = gui::Load<forms::FilterResultForm>();
    log->AddFilterResult(QStringLiteral("E"), kLogSender, QStringLiteral("검사된 메일"),
                         QStringLiteral("개인필터"), QString(), logged->EntryID());
    log->ResultListView()->topLevelItem(0)->setSelected(true);
    driver.answerNext<forms::ToFriendForm>([](forms::ToFriendForm* dialog) {
        control<QRadioButton>(dialog, "optFormat_1")->setChecked(true);
        press(dialog, "cmdInsert");
    });
    boxes.expect(gui::vbOK, QStringLiteral("선택한 메일을 친구로 추가하였습니다."));
    press(log, "cmdFriend");

    // Two friends through the dialog: the first confirmed as the address;
    // while the second dialog waits, the test kills the program.
    driver.answerNext<forms::ToFriendForm>([](forms::ToFriendForm* dialog) {
        control<QRadioButton>(dialog, "optFormat_0")->setChecked(true);
        press(dialog, "cmdInsert");
    });
    driver.answerNext<forms::ToFriendForm>([&](forms::ToFriendForm*) {
        if (driver.answered() != 4 || !driver.failures().isEmpty() || !boxes.failures().isEmpty()) {
            SayFailed(QStringLiteral("dialogs answered: %1; %2")
                          .arg(driver.answered())
                          .arg((driver.failures() + boxes.failures()).join(u'\n')));
            std::_Exit(1);
        }
        SayConfirmed();
    });
    explorer->setSelection({toFriend, unanswered});
    click(QStringLiteral("친구로추가"));
    return SayFailed(QStringLiteral("the last dialog did not wait"));
}

}  // namespace

class ToolbarKillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void confirmedActionsSurviveAKill();
};

void ToolbarKillTest::confirmedActionsSurviveAKill() {
    Home home;
    const QString killed = RunChildUntilKilled(kChildHome, home);
    QVERIFY2(killed.isEmpty(), qPrintable(killed));

    // Started again: every confirmed change is there.
    gui::ScriptedMessageBoxes boxes;
    mailclient::app::ClientOptions options;
    options.home = home.path();
    options.headless = true;
    auto program = std::make_unique<mailclient::app::ClientProgram>(options, false);
    QVERIFY(program->start());
    QTRY_VERIFY_WITH_TIMEOUT(host::MainAddIn && host::MainAddIn->isStarted(), kWaitMs);
    PelorinEmail* emails = engine::UserEmailList;
    const struct {
        const char* what;
        bool there;
    } kept[] = {
        {"the friend added through the dialog", ListHolds(emails, kFriendByDialog, 1)},
        {"no friend whose dialog was not answered", !ListHolds(emails, kFriendUnanswered, 1)},
        {"the first spammer", ListHolds(emails, kSpammerOne, 0)},
        {"the second spammer", ListHolds(emails, kSpammerTwo, 0)},
        {"the blocked subject's sender", ListHolds(emails, kBlockedSender, 0)},
        {"the check log's friend", ListHolds(emails, kLogFriendDomain, 1)},
        {"the subject rule", ListHoldsRule(engine::UserFilterList, kBlockedSubject)},
        {"the offered special rule", engine::Option_SFilter_English == vb::True},
        {"\"don't ask again\"", engine::Option_ToBlock_Ask == vb::False},
        {"the sender choice", engine::Option_ToBlock_Email == vb::True},
    };
    QStringList lost;
    for (const auto& k : kept)
        if (!k.there) lost << QString::fromUtf8(k.what);
    QVERIFY2(lost.isEmpty(),
             qPrintable(QStringLiteral("lost: ") + lost.join(QStringLiteral(", "))));

    program->shutdown();
    QVERIFY(program->isShutDown());
    QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(u'\n')));
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildHome)) return runChild(argc, argv);
    QApplication app(argc, argv);
    ToolbarKillTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_toolbar_kill_qtest.moc"
