// The ways into the settings pages besides their own tree: MainForm's tree
// pane places a page to its right and stores the page it replaces, the tray
// menu stores the other open pages and centres the page; and the keyboard
// reaches a page's controls in order.
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/forms/main_form.h"
#include "PelorinOutlook/settings/email_filter_form.h"
#include "PelorinOutlook/settings/filter_use_form.h"
#include "PelorinOutlook/settings/option_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using namespace settingstest;

// init saves two option globals and cleanup restores them after unloading every form, because
// these tests flip them through pages that store on close.
class SettingsWaysInTest : public QObject {
    Q_OBJECT

    engine::VbBool savedNewMailAsk_ = 0;
    engine::VbBool savedSpammerUse_ = 0;

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    void init() {
        savedNewMailAsk_ = engine::Option_NewMail_Ask;
        savedSpammerUse_ = engine::SpammerListUse;
    }
    void cleanup() {
        gui::UnloadAllForms();
        engine::Option_NewMail_Ask = savedNewMailAsk_;
        engine::SpammerListUse = savedSpammerUse_;
    }

    // A node click on MainForm's tree loads the page, shows it next to MainForm, and records it in
    // CurrentPage.
    void mainFormsTreePaneShowsThePageBesideItAndStoresTheOneItReplaces() {
        MainForm& main = MainForm::instance();
        main.MenuTree_NodeClick(main.node(QStringLiteral("M_Filter")));
        auto* filterUse = gui::Loaded<settings::FilterUseForm>();
        QVERIFY(filterUse && filterUse->isVisible());
        QVERIFY(main.isVisible());
        QCOMPARE(main.CurrentPage.data(), filterUse);
        // Beside it, as far as the screen allows (every window stays on the screen).
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // x is min(MainForm's right edge + 1, screen right + 1 − page frame width). With a right
        // edge of 799, a screen right of 1919 and a width of 600, the result is min(800, 1320) =
        // 800. With a right edge of 1499, it is min(1500, 1320) = 1320, pulling the page left to
        // stay on screen.
        QCOMPARE(filterUse->pos().x(),
                 std::min(main.frameGeometry().right() + 1,
                          screen.right() + 1 - filterUse->frameGeometry().width()));
        QVERIFY(screen.contains(filterUse->frameGeometry()));
        // The same node again stores nothing.
        engine::SpammerListUse = vb::True;
        control<QCheckBox>(filterUse, "cbSpammerUse")->setChecked(false);
        main.MenuTree_NodeClick(main.node(QStringLiteral("M_Filter")));
        QCOMPARE(engine::SpammerListUse, vb::True);
        // Another node stores and closes it.
        main.MenuTree_NodeClick(main.node(QStringLiteral("M_Option")));
        QCOMPARE(engine::SpammerListUse, vb::False);
        letClosedPagesGo();
        QVERIFY(!gui::Loaded<settings::FilterUseForm>());
        QVERIFY(gui::Loaded<settings::OptionForm>()->isVisible());
    }

    // cmdEmail_Click stores the open option page, which turns Option_NewMail_Ask False, closes it,
    // and shows the email list page centred. The centring is allowed 2 px of rounding.
    void theTrayMenuStoresTheOtherPagesAndCentresItsPage() {
        QTemporaryDir dir;
        PelorinEmail emails;
        emails.InitPelorinEmail(dir.filePath(QStringLiteral("email.dat")));
        engine::UserEmailList = &emails;
        gui::ScriptedMessageBoxes boxes;
        auto* options = static_cast<settings::OptionForm*>(settings::LoadPage("M_Option"));
        options->show();
        engine::Option_NewMail_Ask = vb::True;
        control<QCheckBox>(options, "cbNewMailAsk")->setChecked(false);
        MainForm::instance().cmdEmail_Click();
        QCOMPARE(engine::Option_NewMail_Ask, vb::False);
        letClosedPagesGo();
        QVERIFY(!gui::Loaded<settings::OptionForm>());
        auto* lists = gui::Loaded<settings::EmailFilterForm>();
        QVERIFY(lists && lists->isVisible());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(lists->frameGeometry().center().x() - screen.center().x()) <= 2);
        // The pages are unloaded before engine::UserEmailList is cleared, so no page is left with
        // the local store's address.
        gui::UnloadAllForms();
        engine::UserEmailList = nullptr;
        QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
    }

    // The pages read as one window: a switch through the tree between any
    // two pages leaves the window where it was and as large as it was, and
    // every page opens as large as the largest page needs.
    void aSwitchBetweenAnyTwoPagesKeepsThePositionAndSize() {
        // Both stores are set so that every page in PageNodes can load.
        QTemporaryDir dir;
        PelorinEmail emails;
        emails.InitPelorinEmail(dir.filePath(QStringLiteral("email.dat")));
        PelorinFilter rules;
        rules.InitPelorinFilter(dir.filePath(QStringLiteral("filter.dat")));
        engine::UserEmailList = &emails;
        engine::UserFilterList = &rules;
        // The watched-folders page writes its list when it is left.
        const QString savedFolderList = engine::InspectFileListPath;
        engine::InspectFileListPath = dir.filePath(QStringLiteral("folder.lst"));
        QStringList keys;
        for (const settings::PageNode& node : settings::PageNodes()) keys << node.key;
        QSize largest;
        // The largest sizeHint among all pages sets the minimum size every page must open at. Each
        // page is unloaded right after it is measured.
        for (const QString& key : keys) {
            QWidget* page = settings::LoadPage(key);
            largest = largest.expandedTo(page->sizeHint());
            gui::UnloadForm(page);
        }
        // Every ordered pair of distinct pages is tried, n·(n−1) switches in all, each starting
        // from a centred page.
        for (const QString& from : keys)
            for (const QString& to : keys) {
                if (from == to) continue;
                settings::ShowPageCentred(from);
                // LoadPage here returns the page that ShowPageCentred put on screen, whose
                // geometry is the reference.
                QWidget* page = settings::LoadPage(from);
                const QRect before = page->geometry();
                QVERIFY2(
                    before.width() >= largest.width() && before.height() >= largest.height(),
                    qPrintable(QStringLiteral("%1 opens at %2x%3, the largest page needs %4x%5")
                                   .arg(from)
                                   .arg(before.width())
                                   .arg(before.height())
                                   .arg(largest.width())
                                   .arg(largest.height())));
                // The switch goes through the page's own tree, as a user clicks. The page it opens
                // must take exactly the old geometry.
                clickNode(page, to);
                letClosedPagesGo();
                QWidget* next = settings::LoadPage(to);
                QVERIFY2(next->isVisible(), qPrintable(to));
                QVERIFY2(next->geometry() == before,
                         qPrintable(QStringLiteral("%1 -> %2: %3,%4 %5x%6 became %7,%8 %9x%10")
                                        .arg(from, to)
                                        .arg(before.x())
                                        .arg(before.y())
                                        .arg(before.width())
                                        .arg(before.height())
                                        .arg(next->x())
                                        .arg(next->y())
                                        .arg(next->width())
                                        .arg(next->height())));
                // Everything is unloaded between pairs, so each switch starts from a freshly
                // centred page.
                gui::UnloadAllForms();
                letClosedPagesGo();
            }
        engine::UserEmailList = nullptr;
        engine::UserFilterList = nullptr;
        engine::InspectFileListPath = savedFolderList;
    }

    // Escape closes every page without storing, those without a Cancel
    // button (the friend and spammer lists, the private rules) too.
    void escapeClosesEveryPage() {
        QTemporaryDir dir;
        PelorinEmail emails;
        emails.InitPelorinEmail(dir.filePath(QStringLiteral("email.dat")));
        PelorinFilter rules;
        rules.InitPelorinFilter(dir.filePath(QStringLiteral("filter.dat")));
        engine::UserEmailList = &emails;
        engine::UserFilterList = &rules;
        for (const settings::PageNode& node : settings::PageNodes()) {
            settings::ShowPageCentred(node.key);
            QWidget* page = settings::LoadPage(node.key);
            // Escape goes to the focused widget, so the page is made active and focus is put on
            // its tree first.
            QApplication::setActiveWindow(page);
            control<QWidget>(page, "MenuTree")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            letClosedPagesGo();
            // Escape must hide every page, including those that have no Cancel button.
            QVERIFY2(!page->isVisible(), qPrintable(node.key));
            gui::UnloadAllForms();
            letClosedPagesGo();
        }
        engine::UserEmailList = nullptr;
        engine::UserFilterList = nullptr;
    }

    // On every page and tab, at the size it opens at and at the smallest
    // the window can be made, a wrapped text breaks its lines between words
    // and is shown to its last line.
    void wrappedTextsBreakBetweenWordsAndShowWhole() {
        QTemporaryDir dir;
        PelorinEmail emails;
        emails.InitPelorinEmail(dir.filePath(QStringLiteral("email.dat")));
        PelorinFilter rules;
        rules.InitPelorinFilter(dir.filePath(QStringLiteral("filter.dat")));
        engine::UserEmailList = &emails;
        engine::UserFilterList = &rules;
        QStringList faults;
        for (const settings::PageNode& node : settings::PageNodes()) {
            settings::ShowPageCentred(node.key);
            QWidget* page = settings::LoadPage(node.key);
            auto* tabs = page->findChild<QTabWidget*>();
            // A page without a QTabWidget runs this loop once. Only the first tab widget found is
            // walked.
            for (int tab = 0; tab < (tabs ? tabs->count() : 1); ++tab) {
                if (tabs) tabs->setCurrentIndex(tab);
                // Each tab is checked at the size the page opened at and at its minimumSizeHint.
                for (const QSize size : {page->size(), page->minimumSizeHint()}) {
                    page->resize(size);
                    // Processing events lets the layouts apply the new size before the labels are
                    // measured.
                    QCoreApplication::processEvents();
                    for (QLabel* label : page->findChildren<QLabel*>()) {
                        // Only labels that are visible and word-wrapped are checked.
                        if (!label->isVisible() || !label->wordWrap()) continue;
                        const QString where = QStringLiteral("%1 tab %2 at %3x%4, %5: ")
                                                  .arg(node.key)
                                                  .arg(tab)
                                                  .arg(size.width())
                                                  .arg(size.height())
                                                  .arg(label->objectName());
                        for (const QString& line : brokenLines(label))
                            faults << where + QStringLiteral("breaks ") + line;
                        // A height below heightForWidth at the label's current width means its
                        // last lines are cut off.
                        if (label->height() < label->heightForWidth(label->width()))
                            faults << where + QStringLiteral("cut at %1 of %2 px")
                                                  .arg(label->height())
                                                  .arg(label->heightForWidth(label->width()));
                    }
                }
            }
            gui::UnloadAllForms();
            letClosedPagesGo();
        }
        engine::UserEmailList = nullptr;
        engine::UserFilterList = nullptr;
        // Faults are gathered over all pages, tabs and sizes, so one failure lists every problem
        // at once.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void tabWalksFromTheTreeThroughThePageToTheButtons() {
        auto* page = static_cast<settings::OptionForm*>(settings::LoadPage("M_Option"));
        page->show();
        QStringList order;
        QWidget* tree = control<QWidget>(page, "MenuTree");
        QWidget* w = tree;
        // Walks the focus chain once, starting at the tree, until it returns to the tree or ends.
        // It keeps only widgets that take Tab focus and belong to this page's window.
        do {
            if (w->focusPolicy() & Qt::TabFocus && w->window() == page) order << w->objectName();
            w = w->nextInFocusChain();
        } while (w && w != tree);
        // Only the first 11 stops are compared. They run from the tree through the check boxes to
        // OK.
        QCOMPARE(order.mid(0, 11),
                 (QStringList{"MenuTree", "cbFriendAsk", "cbSpammerAsk", "cbFilteringAsk",
                              "cbToBlockAsk", "cbSendWarnAsk", "cbUpdatePopup", "cbNewMailAsk",
                              "cbFilteringAutoClose", "cbUpdateTerm", "cmdOK"}));
        // Return on a node of the tree opens its page, as a click does; on
        // the page's own node it does nothing (it does not reach OK).
        auto* menu = control<QTreeWidget>(page, "MenuTree");
        menu->setFocus();
        // Return on the page's own node keeps the same page loaded and visible, and does not press
        // OK.
        QTest::keyClick(menu, Qt::Key_Return);
        letClosedPagesGo();
        QCOMPARE(gui::Loaded<settings::OptionForm>(), page);
        QVERIFY(page->isVisible());
        // Return on another node opens that page and unloads this one, as a click does.
        menu->setCurrentItem(gui::treeview::NodeByKey(menu, QStringLiteral("M_Filter")));
        QTest::keyClick(menu, Qt::Key_Return);
        letClosedPagesGo();
        QVERIFY(gui::Loaded<settings::FilterUseForm>());
        QVERIFY(!gui::Loaded<settings::OptionForm>());
    }
};

QTEST_MAIN(SettingsWaysInTest)
#include "settings_ways_in_qtest.moc"
