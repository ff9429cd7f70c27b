// The forms' ground: one list of loaded forms, close box versus unload,
// modal showing under the headless rule, list and tree views.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "platform/gui/form_list.h"
#include "platform/gui/list_view.h"
#include "platform/gui/message_box_service.h"
#include "platform/gui/modal_dialog.h"
#include "platform/gui/tree_view.h"
#include "platform/gui/twips.h"
#include "platform/testing/modal_dialog_driver.h"

namespace {

// Hides on its close box and goes only when unloaded, recording each close.
class StayingForm : public QWidget {
public:
    // Both counters are static and shared by every instance, so the test that reads them resets
    // them first.
    static inline QList<int> closeModes;
    static inline int destroyed = 0;
    ~StayingForm() override { ++destroyed; }

protected:
    // Only a close from the control menu is ignored and turned into a hide, which keeps the form
    // loaded. A close in any other mode is accepted.
    void closeEvent(QCloseEvent* event) override {
        closeModes << gui::UnloadModeOf(this);
        if (gui::UnloadModeOf(this) == gui::vbFormControlMenu) {
            event->ignore();
            hide();
        }
    }
};

// Deletes itself when closed.
class SelfDeletingForm : public QWidget {
public:
    // A close posts a deferred delete, so the tests flush DeferredDelete events before they look
    // at the form list.
    SelfDeletingForm() { setAttribute(Qt::WA_DeleteOnClose); }
};

class PlainDialog : public QDialog {};

}  // namespace

class FormsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test, so each one starts with no loaded forms and can compare
    // LoadedFormCount with fixed numbers.
    void cleanup() { gui::UnloadAllForms(); }

    void aFormIsLoadedOnceAndFoundWithoutCreating() {
        // Loaded only looks the form up; unlike Load, it never creates one.
        QCOMPARE(gui::Loaded<StayingForm>(), nullptr);
        StayingForm* form = gui::Load<StayingForm>();
        QVERIFY(form);
        // Load creates the form without showing it.
        QVERIFY(!form->isVisible());
        QCOMPARE(gui::Load<StayingForm>(), form);
        QCOMPARE(gui::Loaded<StayingForm>(), form);
        QCOMPARE(gui::LoadedFormCount(), 1);
        gui::Unload<StayingForm>();
        QCOMPARE(gui::Loaded<StayingForm>(), nullptr);
        QCOMPARE(gui::LoadedFormCount(), 0);
    }

    void closeBoxHidesAndUnloadAtTheEndLetsItGo() {
        StayingForm::closeModes.clear();
        StayingForm::destroyed = 0;
        StayingForm* form = gui::Load<StayingForm>();
        form->show();
        form->close();  // the close box
        QVERIFY(!form->isVisible());
        QCOMPARE(gui::Loaded<StayingForm>(), form);
        gui::Load<PlainDialog>();
        QCOMPARE(gui::LoadedFormCount(), 2);
        // The forms are closed here in code mode, which StayingForm accepts. This is why the
        // recorded modes end with vbFormCode and exactly one form is destroyed.
        gui::UnloadAllForms();
        QCOMPARE(gui::LoadedFormCount(), 0);
        QCOMPARE(StayingForm::destroyed, 1);
        QCOMPARE(StayingForm::closeModes, (QList<int>{gui::vbFormControlMenu, gui::vbFormCode}));
    }

    void aFormThatDeletesItselfLeavesTheList() {
        SelfDeletingForm* form = gui::Load<SelfDeletingForm>();
        form->show();
        form->close();
        // The deferred delete has to run before the form leaves the list; a close on its own is
        // not enough.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(gui::Loaded<SelfDeletingForm>(), nullptr);
        QCOMPARE(gui::LoadedFormCount(), 0);
        // Forgotten while it closes: the next use makes a new one at once.
        SelfDeletingForm* closing = gui::Load<SelfDeletingForm>();
        closing->show();
        // Once forgotten, the closing form is no longer found, so the next Load makes a new one
        // while the old one still exists.
        gui::ForgetForm(closing);
        closing->close();
        QVERIFY(gui::Load<SelfDeletingForm>() != closing);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The count is 1 because the old form has now been deleted and only the new one is left.
        QCOMPARE(gui::LoadedFormCount(), 1);
        gui::UnloadAllForms();
        // A new one comes on next use; the end unloads it without touching the old one.
        QVERIFY(gui::Load<SelfDeletingForm>() != nullptr);
        gui::UnloadAllForms();
        QCOMPARE(gui::LoadedFormCount(), 0);
    }

    // Offscreen counts as headless: nobody can press a button.
    void headlessBoxesAndDialogsTakeTheirDefault() {
        // Headless, a box takes its default button: vbDefaultButton2 on Yes/No is No, and an
        // OK/Cancel box with no default given is OK.
        QCOMPARE(gui::MsgBox(QStringLiteral("지울까요?"), gui::vbYesNo + gui::vbDefaultButton2,
                             QStringLiteral("펠로린")),
                 int(gui::vbNo));
        QCOMPARE(gui::MsgBox(QStringLiteral("확인"), gui::vbOKCancel), int(gui::vbOK));
        PlainDialog dialog;
        dialog.setWindowTitle(QStringLiteral("제목으로 차단"));
        // With no headlessResult passed, the result is Rejected; the next call shows that a passed
        // value is returned as is.
        QCOMPARE(gui::ShowModal(&dialog), int(QDialog::Rejected));
        QCOMPARE(gui::ShowModal(&dialog, QDialog::Accepted), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void aDriverAnswersDialogsInTurnAndRefusesSurprises() {
        // The driver answers modal windows in the order they were queued, and answered() counts
        // those it handled.
        testsupport::ModalDialogDriver driver;
        PlainDialog dialog;
        driver.answerNext<QDialog>([](QDialog* d) { d->accept(); });
        QCOMPARE(gui::ShowModal(&dialog), int(QDialog::Accepted));
        driver.answerNext<QMessageBox>(
            [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QCOMPARE(gui::MsgBox(QStringLiteral("?"), gui::vbYesNo), int(gui::vbYes));
        QCOMPARE(driver.answered(), 2);
        QVERIFY(driver.failures().isEmpty());

        // Nothing queued: closed as refused, and a failure.
        QCOMPARE(gui::ShowModal(&dialog, QDialog::Accepted), int(QDialog::Rejected));
        // A message box answer where a dialog comes up.
        driver.answerNext<QMessageBox>([](QMessageBox*) {});
        // A queued message box answer does not fit a dialog, so the dialog is refused and a
        // failure is recorded.
        QCOMPARE(gui::ShowModal(&dialog), int(QDialog::Rejected));
        driver.answerNext<QDialog>([](QDialog*) {});
        // The three failures are the dialog shown with nothing queued, the dialog that met a
        // message box answer, and the dialog answer still waiting.
        QCOMPARE(driver.failures().size(), 3);
    }

    void listRowsKeepTagsAndSubItems() {
        QTreeWidget list;
        gui::listview::SetReportColumns(
            &list, {QStringLiteral("보낸이"), QStringLiteral("이메일"), QStringLiteral("제목")});
        gui::listview::AddRow(&list, QStringLiteral("a"),
                              {QStringLiteral("a@x"), QStringLiteral("s1")},
                              QStringLiteral("id-a"));
        // The trailing 0 inserts the row at the top, which is why RowAt(0) is "b" even though it
        // was added second.
        gui::listview::AddRow(&list, QStringLiteral("b"), {QStringLiteral("b@x")},
                              QStringLiteral("id-b"), 0);
        QCOMPARE(gui::listview::RowCount(&list), 2);
        QTreeWidgetItem* top = gui::listview::RowAt(&list, 0);
        QCOMPARE(top->text(0), QStringLiteral("b"));
        QCOMPARE(gui::listview::Tag(top), QStringLiteral("id-b"));
        QCOMPARE(gui::listview::SubItem(top, 1), QStringLiteral("b@x"));
        // A column past the subitems given reads as empty.
        QCOMPARE(gui::listview::SubItem(top, 2), QString());
        QTreeWidgetItem* a = gui::listview::FindByTag(&list, QStringLiteral("id-a"));
        QCOMPARE(gui::listview::SubItem(a, 2), QStringLiteral("s1"));
        QCOMPARE(gui::listview::FindByTag(&list, QStringLiteral("none")), nullptr);

        // Selected rows come top to bottom whatever the order of selecting.
        list.setSelectionMode(QAbstractItemView::MultiSelection);
        a->setSelected(true);
        top->setSelected(true);
        // Rows are selected a first, then top, yet they come back in display order.
        QCOMPARE(gui::listview::SelectedRows(&list), (QList<QTreeWidgetItem*>{top, a}));

        gui::listview::SetCheckable(a, true);
        // A row that has just been made checkable starts unchecked.
        QVERIFY(!gui::listview::Checked(a));
        gui::listview::SetChecked(a, true);
        QVERIFY(gui::listview::Checked(a));
    }

    // Across by the horizontal factor, down by the vertical one: on a screen
    // of 96 by 144 dots per inch (15 and 10 twips per pixel) the two differ.
    void twipsConvertEachAxisByItsOwnFactor() {
        // The left edge and width divide by the first factor and the top edge and height by the
        // second: 1500/15 = 100, 3000/10 = 300, 4500/15 = 300 and 6000/10 = 600.
        QCOMPARE(gui::TwipsToPixels(1500, 3000, 4500, 6000, 15.0, 10.0), QRect(100, 300, 300, 600));
        // With the factors swapped: 1500/10 = 150, 3000/15 = 200, 4500/10 = 450 and 6000/15 = 400.
        QCOMPARE(gui::TwipsToPixels(1500, 3000, 4500, 6000, 10.0, 15.0), QRect(150, 200, 450, 400));
        // The screen's own factors: 96 dots per inch offscreen.
        QCOMPARE(gui::TwipsPerPixelX(),
                 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX());
        // Without explicit factors, the conversion uses the primary screen's TwipsPerPixelX and
        // TwipsPerPixelY.
        QCOMPARE(gui::TwipsToPixels(1500, 3000, 4500, 6000),
                 gui::TwipsToPixels(1500, 3000, 4500, 6000, gui::TwipsPerPixelX(),
                                    gui::TwipsPerPixelY()));
    }

    void treeNodesAreFoundByUniqueKeys() {
        QTreeWidget tree;
        // An empty parent key adds the node at the top level.
        QVERIFY(gui::treeview::AddNode(&tree, {}, QStringLiteral("root"), QStringLiteral("설정")));
        QTreeWidgetItem* child = gui::treeview::AddNode(
            &tree, QStringLiteral("root"), QStringLiteral("friend"), QStringLiteral("친구 목록"));
        QVERIFY(child);
        // The parent key places the child under the node found by that key.
        QCOMPARE(child->parent(), gui::treeview::NodeByKey(&tree, QStringLiteral("root")));
        QCOMPARE(gui::treeview::KeyOf(child), QStringLiteral("friend"));
        // A taken key or an unknown parent adds nothing.
        QCOMPARE(gui::treeview::AddNode(&tree, {}, QStringLiteral("friend"), QStringLiteral("x")),
                 nullptr);
        QCOMPARE(gui::treeview::AddNode(&tree, QStringLiteral("nope"), QStringLiteral("y"),
                                        QStringLiteral("y")),
                 nullptr);
        // SelectNode makes the node the tree's current item and returns false for a key it cannot
        // find.
        QVERIFY(gui::treeview::SelectNode(&tree, QStringLiteral("friend")));
        QCOMPARE(tree.currentItem(), child);
        QVERIFY(!gui::treeview::SelectNode(&tree, QStringLiteral("nope")));
    }
};

QTEST_MAIN(FormsTest)
#include "forms_test.moc"
