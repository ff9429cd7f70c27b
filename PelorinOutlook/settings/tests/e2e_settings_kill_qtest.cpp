// What the user confirms in the add-in survives a kill of the mail-client
// program. This program, run again as a child, starts the client with the
// add-in on a first-run home, confirms the friend setup, then changes an
// option, the warning mail, a private rule (written in the rule wizard), a
// spammer and a special rule (left by switching pages), each confirmed as a
// user does; it says so and waits. The test kills it with SIGKILL and starts
// the client again on the same home: every confirmed change is there, the
// friend setup is not shown again, and the change on the page left open
// without confirming it is not.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/filter_wizard_form.h"
#include "PelorinOutlook/forms/friend_form.h"
#include "PelorinOutlook/host/main_module.h"
#include "PelorinOutlook/host/pelorin_main.h"
#include "PelorinOutlook/host/tests/e2e_home.h"
#include "PelorinOutlook/host/tests/e2e_kill.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "mailclient/app/client_program.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/gui/message_box_service.h"
#include "platform/testing/modal_dialog_driver.h"

using namespace e2e;
using namespace settingstest;

namespace {

constexpr int kWaitMs = 120000;
// Set in the child's environment: the home it runs the client on.
constexpr const char* kChildHome = "PELORIN_SETTINGS_KILL_HOME";

const QString kFriendDomain = QStringLiteral("@mycompany.example");
const QString kSmtp = QStringLiteral("smtp.kill.example");
const QString kWarnSubject = QStringLiteral("죽기 전 경고");
const QString kRuleWord = QStringLiteral("살아남을규칙");
const QString kNewSpammer = QStringLiteral("killed@spam.example");

template <class Page>
Page* openPage(const char* key) {
    auto* page = static_cast<Page*>(settings::LoadPage(QString::fromLatin1(key)));
    page->show();
    return page;
}

// The child: the client on the home, the changes confirmed, then a wait
// for the kill. Anything wrong is printed and ends it.
int runChild(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString home = qEnvironmentVariable(kChildHome);
    platform::paths::setHome(home.toStdString());
    gui::ScriptedMessageBoxes boxes;
    testsupport::ModalDialogDriver driver;
    driver.answerNext<forms::FriendForm>([](forms::FriendForm* form) {
        form->findChild<QLineEdit*>(QStringLiteral("tbDomain"))->setText(kFriendDomain);
        press(form, "cmdClose");
    });
    mailclient::app::ClientOptions options;
    options.home = home;
    options.headless = true;
    mailclient::app::ClientProgram program(options, false);
    if (!program.start()) return SayFailed(QStringLiteral("the client did not start"));
    if (!QTest::qWaitFor([] { return host::MainAddIn && host::MainAddIn->isStarted(); }, kWaitMs))
        return SayFailed(QStringLiteral("the add-in did not start"));
    if (!QTest::qWaitFor([&] { return driver.answered() == 1; }, kWaitMs))
        return SayFailed(QStringLiteral("no friend setup"));

    // An option, and the update term.
    {
        auto* page = openPage<QWidget>("M_Option");
        control<QCheckBox>(page, "cbFriendAsk")->setChecked(false);
        auto* term = control<QComboBox>(page, "cbUpdateTerm");
        term->setCurrentIndex(term->findData(7));
        press(page, "cmdOK");
    }
    // The warning mail: server, own form, subject and body.
    {
        auto* page = openPage<QWidget>("M_Option_Warn");
        control<QLineEdit>(page, "tbSmtp")->setText(kSmtp);
        control<QRadioButton>(page, "optWarn")->click();
        control<QLineEdit>(page, "tbSubject")->setText(kWarnSubject);
        control<QPlainTextEdit>(page, "tbContent")->setPlainText(QStringLiteral("첫 줄\n둘째 줄"));
        press(page, "cmdOK");
    }
    // A private block rule written in the wizard.
    {
        auto* page = openPage<QWidget>("M_Filter_Private");
        driver.answerNext<forms::FilterWizardForm>([](forms::FilterWizardForm* wizard) {
            control<QLineEdit>(wizard, "tbWord_0")->setText(kRuleWord);
            press(wizard, "cmdOK");
        });
        press(page, "cmdBLInsert");
        press(page, "cmdOK");
    }
    // A spammer added on the list page.
    {
        auto* page = openPage<QWidget>("M_Filter_Email");
        control<QLineEdit>(page, "tbSPInput")->setText(kNewSpammer);
        press(page, "cmdSPInsert");
        press(page, "cmdOK");
    }
    // A special rule, stored by switching to the processing page, where a
    // choice is made but never confirmed.
    {
        auto* page = openPage<QWidget>("M_Filter_Special");
        control<QCheckBox>(page, "cbEnglish")->setChecked(true);
        clickNode(page, QStringLiteral("M_Filter_Process"));
        letClosedPagesGo();
        auto* processing = settings::LoadPage(QStringLiteral("M_Filter_Process"));
        control<QRadioButton>(processing, "optProcess_3")->click();
    }
    letClosedPagesGo();
    if (!driver.failures().isEmpty()) return SayFailed(driver.failures().join(u'\n'));
    if (!boxes.failures().isEmpty()) return SayFailed(boxes.failures().join(u'\n'));
    SayConfirmed();
    return app.exec();
}

}  // namespace

class SettingsKillTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void confirmedChangesSurviveAKill();
};

void SettingsKillTest::confirmedChangesSurviveAKill() {
    Home home;
    // A first start: the friend setup has not run yet.
    QVERIFY(platform::registry::deleteValue(platform::HKEY_CURRENT_USER, engine::kSettingsKey,
                                            "Option_Start_FriendForm"));

    const QString killed = RunChildUntilKilled(kChildHome, home);
    QVERIFY2(killed.isEmpty(), qPrintable(killed));

    // Started again: no friend setup, and every confirmed change is there.
    gui::ScriptedMessageBoxes boxes;
    testsupport::ModalDialogDriver driver;  // any dialog it shows is a failure
    mailclient::app::ClientOptions options;
    options.home = home.path();
    options.headless = true;
    auto program = std::make_unique<mailclient::app::ClientProgram>(options, false);
    QVERIFY(program->start());
    QTRY_VERIFY_WITH_TIMEOUT(host::MainAddIn && host::MainAddIn->isStarted(), kWaitMs);
    QCOMPARE(driver.answered(), 0);
    QCOMPARE(engine::Option_Start_FriendForm, vb::True);
    QVERIFY(ListHolds(engine::UserEmailList, kFriendDomain, 1));
    QCOMPARE(engine::Option_ToFriend_Ask, vb::False);
    QCOMPARE(int(engine::Option_Update_Term), 7);
    QCOMPARE(engine::Option_Mail_Smtp, kSmtp);
    QCOMPARE(int(engine::Option_Mail_Default), 0);
    QCOMPARE(engine::WarnMailSubject, kWarnSubject);
    QCOMPARE(engine::WarnMailBody, QStringLiteral("첫 줄\r\n둘째 줄\r\n"));
    QVERIFY(ListHoldsRule(engine::UserFilterList, kRuleWord));
    QVERIFY(ListHolds(engine::UserEmailList, kNewSpammer, 0));
    QCOMPARE(engine::Option_SFilter_English, vb::True);
    // The processing page was never confirmed.
    QCOMPARE(int(engine::Option_Process_NewIndex), 0);

    program->shutdown();
    QVERIFY(program->isShutDown());
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'\n')));
    QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join(u'\n')));
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kChildHome)) return runChild(argc, argv);
    QApplication app(argc, argv);
    SettingsKillTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_settings_kill_qtest.moc"
