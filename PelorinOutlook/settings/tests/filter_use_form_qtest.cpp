// The filter-use page: the master switch and the two exclusive modes keep the
// stage switches consistent; OK stores every box as it shows; the switch to
// another page through the tree stores this one.
#include <QCheckBox>
#include <QTest>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/settings/filter_use_form.h"
#include "PelorinOutlook/settings/option_form.h"
#include "PelorinOutlook/settings/settings_pages.h"
#include "PelorinOutlook/settings/tests/settings_test_support.h"
#include "platform/gui/form_list.h"
#include "platform/testing/test_support.h"

using settings::FilterUseForm;
using namespace settingstest;

namespace {

// Object names of the eight boxes. Index n pairs with kSettings[n], and both the store() strings
// and the boxState() letters follow this order: 0 is the master switch, 1–5 the stage switches, 6
// and 7 the two exclusive modes.
const char* const kBoxes[] = {"cbFilterUse", "cbFriendUse", "cbSpammerUse",    "cbOnlineUse",
                              "cbBlockUse",  "cbPassUse",   "cbOnlyFriendUse", "cbFriendPassUse"};
// The engine globals the page reads and writes. Tests write through these pointers, so init() and
// cleanup() save and restore every one of them.
engine::VbBool* const kSettings[] = {
    &engine::Option_Filter_Use,     &engine::FriendListUse,        &engine::SpammerListUse,
    &engine::Option_Online_Use,     &engine::BlockRuleUse,         &engine::PassRuleUse,
    &engine::Option_OnlyFriend_Use, &engine::Option_FriendPass_Use};
// Must equal the length of kBoxes and kSettings. store(), init() and cleanup() index both arrays
// up to it.
constexpr int kCount = 8;

// "1" ticked and enabled, "g" ticked and greyed, "0" cleared and enabled,
// "-" cleared and greyed; one letter per box in kBoxes' order.
QString boxState(QWidget* page) {
    QString state;
    for (const char* name : kBoxes) {
        auto* box = control<QCheckBox>(page, name);
        const bool ticked = box->checkState() == Qt::Checked;
        // Only Qt::Checked counts as ticked, so a partly checked box reads as cleared. For
        // example, with the master switch off, a ticked friend-list box gives 'g' and a cleared
        // spammer box gives '-'.
        state += box->isEnabled() ? (ticked ? u'1' : u'0') : (ticked ? u'g' : u'-');
    }
    return state;
}

}  // namespace

// Each test stores the eight settings, opens the page through the settings loader and compares its
// boxes. The snapshot in init() and the restore in cleanup() keep one case's values from reaching
// the next.
class FilterUseFormTest : public QObject {
    Q_OBJECT

    engine::VbBool saved_[kCount] = {};

    // values needs at least kCount characters in kBoxes' order. '1' stores vb::True and every
    // other character stores vb::False.
    void store(const char* values) {
        for (int n = 0; n < kCount; ++n) *kSettings[n] = values[n] == '1' ? vb::True : vb::False;
    }
    FilterUseForm* open() {
        // The cast relies on the "M_Filter" key loading a FilterUseForm.
        return static_cast<FilterUseForm*>(settings::LoadPage(QStringLiteral("M_Filter")));
    }

private Q_SLOTS:
    void initTestCase() { testsupport::TestApplication(); }
    void init() {
        // Snapshot taken before the test writes anything.
        for (int n = 0; n < kCount; ++n) saved_[n] = *kSettings[n];
    }
    void cleanup() {
        // Forms are unloaded before the settings go back, so the next test does not find this
        // test's page still loaded.
        gui::UnloadAllForms();
        for (int n = 0; n < kCount; ++n) *kSettings[n] = saved_[n];
    }

    // Each row gives the settings written before opening and the letters the page shows. In the
    // friends-and-pass row ("11011101"), stages 1–5 are greyed with their ticks kept (the cleared
    // spammer box gives '-'), only-friends shows '0' and friend-pass '1'.
    void opensFromTheStoredSettings_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("all on, no mode") << "11111100"
                                         << "11111100";
        QTest::newRow("filtering off keeps the ticks") << "01011110"
                                                       << "0g-gggg-";
        QTest::newRow("only friends greys the stages") << "11111110"
                                                       << "1ggggg10";
        QTest::newRow("friends and pass greys the stages") << "11011101"
                                                           << "1g-ggg01";
        // With both modes stored, the page shows only friend-pass ticked (index 6 '0', index 7
        // '1').
        QTest::newRow("both modes stored: friends and pass wins") << "11111111"
                                                                  << "1ggggg01";
    }
    void opensFromTheStoredSettings() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // store() writes through kSettings before open(), because the page takes its boxes from
        // the settings when it loads.
        store(qPrintable(stored));
        FilterUseForm* page = open();
        QCOMPARE(boxState(page), shown);
    }

    void theModesAndTheMasterSwitchFollowClicks() {
        store("11111100");
        FilterUseForm* page = open();
        page->show();
        QCOMPARE(page->windowTitle(), QStringLiteral("필터설정"));
        auto click = [&](const char* name) {
            // Clicks near the left edge at mid height rather than at the centre, which is
            // mouseClick's default point.
            QTest::mouseClick(control<QCheckBox>(page, name), Qt::LeftButton, {},
                              QPoint(8, control<QCheckBox>(page, name)->height() / 2));
        };
        // Ticking only-friends greys stages 1–5 and keeps their ticks.
        click("cbOnlyFriendUse");
        QCOMPARE(boxState(page), QStringLiteral("1ggggg10"));
        // Ticking friend-pass clears only-friends: the two modes exclude each other.
        click("cbFriendPassUse");
        QCOMPARE(boxState(page), QStringLiteral("1ggggg01"));
        // With neither mode ticked, the stages are enabled again with their ticks.
        click("cbFriendPassUse");
        QCOMPARE(boxState(page), QStringLiteral("11111100"));
        click("cbOnlyFriendUse");
        // With the master switch off, every other box is greyed. Only-friends keeps its tick as
        // 'g' and the cleared friend-pass shows '-'.
        click("cbFilterUse");
        QCOMPARE(boxState(page), QStringLiteral("0gggggg-"));
        click("cbFilterUse");
        // Turning the master switch back on restores the only-friends layout.
        QCOMPARE(boxState(page), QStringLiteral("1ggggg10"));
        testsupport::GrabPicture(page, QStringLiteral("settings_filter_use_form"));
        // A greyed stage switch that shows a tick is stored as on.
        page->cmdOK_Click();
        QCOMPARE(engine::Option_OnlyFriend_Use, vb::True);
        QCOMPARE(engine::Option_FriendPass_Use, vb::False);
        QCOMPARE(engine::BlockRuleUse, vb::True);
    }

    void bothModesStoredOkStoresOnlyFriendsOff() {
        store("11111111");
        // OK works on a page that was never shown. It stores the boxes as the page resolved them:
        // only-friends cleared, friend-pass ticked.
        open()->cmdOK_Click();
        QCOMPARE(engine::Option_OnlyFriend_Use, vb::False);
        QCOMPARE(engine::Option_FriendPass_Use, vb::True);
    }

    void aTreeSwitchOpensTheOtherPageInPlaceAndStoresThisOne() {
        store("11111100");
        FilterUseForm* page = open();
        // A fixed position so the test can check that the next page opens where this one stood.
        page->move(120, 90);
        page->show();
        const QPoint where = page->pos();
        // The box changes without OK, so only the tree switch can store it.
        control<QCheckBox>(page, "cbSpammerUse")->setChecked(false);
        clickNode(page, QStringLiteral("M_Option"));
        QCOMPARE(engine::SpammerListUse, vb::False);
        // The closed page is only released once events run, so this comes before the Loaded
        // checks.
        letClosedPagesGo();
        QVERIFY(!gui::Loaded<FilterUseForm>());
        auto* options = gui::Loaded<settings::OptionForm>();
        QVERIFY(options && options->isVisible());
        QCOMPARE(options->pos(), where);
        // And back through the root node.
        clickNode(options, QStringLiteral("M_Filter"));
        letClosedPagesGo();
        QVERIFY(!gui::Loaded<settings::OptionForm>());
        QVERIFY(gui::Loaded<FilterUseForm>() && gui::Loaded<FilterUseForm>()->isVisible());
        // The spammer box (index 2) shows '0' because the switch stored it before leaving.
        QCOMPARE(boxState(gui::Loaded<FilterUseForm>()), QStringLiteral("11011100"));
    }
};

QTEST_MAIN(FilterUseFormTest)
#include "filter_use_form_qtest.moc"
