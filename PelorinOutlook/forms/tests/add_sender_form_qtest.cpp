// The add-sender dialogs driven from the keyboard alone: arrows choose the
// format, Tab and Space tick the name, Return adds and Escape cancels.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/to_friend_form.h"
#include "PelorinOutlook/forms/to_spammer_form.h"
#include "platform/core/paths.h"
#include "platform/gui/form_list.h"
#include "platform/gui/modal_dialog.h"
#include "platform/testing/markup_labels.h"
#include "platform/testing/test_support.h"

#include <QTemporaryDir>

using forms::AddSenderForm;

class AddSenderFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;  // the registry the "추가" button writes to

    // Shows the dialog for the sender, lets `keys` type into it, and gives
    // back whether it was accepted and its entry.
    template <class Form>
    std::pair<int16_t, QString> run(const std::function<void(QWidget*)>& keys) {
        testsupport::ModalDialogDriver driver;
        driver.answerNext<Form>([&keys](Form* form) {
            QApplication::setActiveWindow(form);  // the arrows move among focused buttons only
            keys(form);
        });
        auto* form = gui::Load<Form>();
        form->SetEmailInfo(QStringLiteral("hong@example.co.kr"), QStringLiteral("홍길동"));
        gui::ShowModal(form);
        const std::pair<int16_t, QString> result{form->Accepted(), form->EntryText()};
        gui::Unload<Form>();
        if (!driver.failures().isEmpty()) return {1, driver.failures().join(u'\n')};
        return result;
    }

private Q_SLOTS:
    void initTestCase() { platform::paths::setHome(home.path().toStdString()); }
    void init() { engine::LoadUIOptions(); }
    void cleanup() { gui::UnloadAllForms(); }

    void keyboardOnly() {
        const auto added = run<forms::ToFriendForm>([](QWidget* form) {
            QTest::keyClick(form->focusWidget(), Qt::Key_Down);  // to "도메인으로 추가"
            QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
            QTest::keyClick(form->focusWidget(), Qt::Key_Space);  // "이름도 같이추가"
            QTest::keyClick(form->focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(added.first, vb::True);
        QCOMPARE(added.second, QStringLiteral("홍길동,@example.co.kr"));
        QCOMPARE(engine::Option_ToFriend_Format, int16_t(1));
        QCOMPARE(engine::Option_ToFriend_Ask, vb::True);

        const auto cancelled = run<forms::ToSpammerForm>([](QWidget* form) {
            QTest::keyClick(form->focusWidget(), Qt::Key_Down);
            QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
        });
        QCOMPARE(cancelled.first, vb::False);
        QCOMPARE(engine::ToSpammerFormat, int16_t(0));
    }

    // The sender's name and address come from the mail: they show as the
    // characters they are, never as markup.
    void senderThatLooksLikeMarkupIsShownAsText() {
        auto* form = gui::Load<forms::ToSpammerForm>();
        const QString name = QStringLiteral("<img src=/dev/zero>");
        const QString address = QStringLiteral("<b>x</b>@example.com");
        form->SetEmailInfo(address, name);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("lbName"))->text(), u'[' + name + u']');
        QCOMPARE(testsupport::LabelsReadingMarkup(*form, name), QStringList());
        QCOMPARE(testsupport::LabelsReadingMarkup(*form, address), QStringList());
        QCOMPARE(testsupport::LabelsReadingMarkup(*form, QStringLiteral("@example.com")),
                 QStringList());
    }

    // An address without "@" is its own domain part in the dialog.
    void addressWithoutAtSign() {
        auto* form = gui::Load<forms::ToSpammerForm>();
        form->SetEmailInfo(QStringLiteral("postmaster"), QStringLiteral("Post"));
        form->optFormat(1)->setChecked(true);
        form->cmdInsert_Click();
        QCOMPARE(form->EntryText(), QStringLiteral("postmaster"));
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("lbDomain"))->text(),
                 QStringLiteral("[postmaster]"));
    }
};

QTEST_MAIN(AddSenderFormTest)
#include "add_sender_form_qtest.moc"
