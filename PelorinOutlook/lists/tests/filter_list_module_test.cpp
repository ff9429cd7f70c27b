// The rule-list procedures against a real rule list and a real view.
#include "PelorinOutlook/lists/filter_list_module.h"

#include <QTreeWidgetItem>
#include <vector>

#include "PelorinOutlook/lists/tests/list_test_support.h"
#include "platform/vb/vb.h"

namespace lists {
namespace {

using Row = std::pair<QString, int>;

// Adds reading of a row's four columns and colour, and a short way to store a simple rule.
class FilterListTest : public testing::ListProcedureTest {
protected:
    // The four columns of row i.
    QStringList columnsOf(int i) {
        QTreeWidgetItem* row = view.topLevelItem(i);
        return {row->text(0), row->text(1), row->text(2), row->text(3)};
    }
    QColor colourOf(int i) { return view.topLevelItem(i)->foreground(0).color(); }
    // A rule of the given kind on property "8", condition 1, with no second part, flag and expand
    // False and count 0; returns its number.
    int16_t addPlain(uint8_t kind, const QString& word, int16_t use = vb::True) {
        return rules.AddFilterData(kind, 0, "8", word, 1, "", "", 0, 0, "", "", vb::False, use,
                                   vb::False, 0);
    }
};

TEST(GetConditionText, NamesEachPropertyAfterAColon) {
    // Each code becomes its display name after a colon, in the order given.
    EXPECT_EQ(GetConditionText("8,9").toStdString(), ":메일제목:메일본문");
    EXPECT_EQ(GetConditionText("2").toStdString(), ":보낸사람이메일");
    EXPECT_EQ(GetConditionText("1,3,10").toStdString(), ":보낸사람이름:보낸사람도메인:메일헤더");
    EXPECT_EQ(GetConditionText("").toStdString(), "");
}

TEST_F(FilterListTest, LoadListsTheLiveRulesOfOneKind) {
    // Expand True and a count of 12, so the row shows "O" and "12".
    rules.AddFilterData(0, 0, "8,9", "대출", 1, "2", "x@y", 1, 0, "", "", vb::True, vb::True,
                        vb::True, 12);
    addPlain(1, "pass me");
    addPlain(0, "deleted");
    rules.AddFilterData(0, 0, "2", "off@z.org", 2, "", "", 0, 0, "", "", vb::False, vb::False,
                        vb::False, 0);
    // Removes "deleted", so the kind-0 rows carry numbers 0 and 3.
    rules.DelFilterDataByNumber(2);

    LoadFilterList(0, &view);
    ASSERT_EQ(rowsOf(view), (std::vector<Row>{{"대출", 0}, {"off@z.org", 3}}));
    EXPECT_EQ(columnsOf(0), (QStringList{"대출", ":메일제목:메일본문", "O", "12"}));
    EXPECT_EQ(columnsOf(1), (QStringList{"off@z.org", ":보낸사람이메일", "X", "0"}));
    EXPECT_EQ(colourOf(0), kRuleInUseColor);
    // Use False gives the grey of a switched-off rule.
    EXPECT_EQ(colourOf(1), QColor(204, 204, 204));
    LoadFilterList(1, &view);
    EXPECT_EQ(rowsOf(view), (std::vector<Row>{{"pass me", 1}}));
}

TEST_F(FilterListTest, AddStoresTheRuleAndItsRow) {
    // Use False with flag and expand True; the row shows only the first part's property.
    EXPECT_EQ(AddFilterItem(0, 2, "8", 1, "광고", "9", 4, "무료.*", 3, vb::True, vb::False,
                            vb::True, "2", &view),
              vb::True);
    ASSERT_EQ(rowsOf(view), (std::vector<Row>{{"광고", 0}}));
    EXPECT_EQ(columnsOf(0), (QStringList{"광고", ":메일제목", "O", "0"}));
    EXPECT_EQ(colourOf(0), kRuleUnusedColor);

    // Puts the object on rule 0 so the Filter_ getters read it.
    rules.GetFilterByNumber(0);
    EXPECT_EQ(rules.Filter_Filter(), 0);
    EXPECT_EQ(rules.Filter_Grade(), 2);
    EXPECT_EQ(rules.Filter_Property2(), "9");
    EXPECT_EQ(rules.Filter_Condition2(), 4);
    EXPECT_EQ(rules.Filter_Word2(), "무료.*");
    EXPECT_EQ(rules.Filter_Process(), 3);
    EXPECT_EQ(rules.Filter_Folder(), "2");
    // AddFilterItem stores an empty comment and a count of 0.
    EXPECT_EQ(rules.Filter_Comment(), "");
    EXPECT_EQ(rules.Filter_Flag(), vb::True);
    EXPECT_EQ(rules.Filter_Use(), vb::False);
    EXPECT_EQ(rules.Filter_Expand(), vb::True);
    EXPECT_EQ(rules.Filter_Count(), 0);
}

TEST_F(FilterListTest, AddRefusesARuleTheListHolds) {
    ASSERT_EQ(AddFilter(0, "8", 1, "대출", "", vb::True, &view), vb::True);
    // The same word as a pass rule is another rule, and goes to no view here.
    EXPECT_EQ(AddFilter(1, "8", 1, "대출", "", vb::True, nullptr), vb::True);

    boxes.expect(gui::vbOK, "이미 필터가 존재합니다.");
    // A different folder and use still count as a duplicate, since neither reaches the test.
    EXPECT_EQ(AddFilter(0, "8", 1, "대출", "3", vb::False, &view), vb::False);
    EXPECT_EQ(boxes.shown().back().style, gui::vbInformation);
    EXPECT_EQ(boxes.shown().back().title, "펠로린");
    EXPECT_EQ(rowsOf(view), (std::vector<Row>{{"대출", 0}}));
}

TEST_F(FilterListTest, AddReportsAFullList) {
    // Fills the list with 32767 rules; the next add is refused with the critical error box and
    // gets no row.
    for (int i = 0; i < 32767; ++i)
        rules.AddFilterData(0, 0, "8", "w", 1, "", "", 0, 0, "", "", 0, 0, 0, 0);
    boxes.expect(gui::vbOK, "이메일을 추가할 수 없었습니다.");
    EXPECT_EQ(AddFilter(0, "8", 1, "one more", "", vb::True, &view), vb::False);
    EXPECT_EQ(boxes.shown().back().style, gui::vbCritical);
    EXPECT_EQ(view.topLevelItemCount(), 0);
}

TEST_F(FilterListTest, EditChangesTheRuleAndItsRowAndKeepsTheCount) {
    addPlain(0, "first");
    rules.AddFilterData(0, 0, "8", "second", 1, "", "", 0, 0, "", "", vb::False, vb::False,
                        vb::False, 5);
    LoadFilterList(0, &view);
    // Rule 1 starts switched off.
    ASSERT_EQ(colourOf(1), kRuleUnusedColor);

    // With use True the row turns black; the count column still reads 5.
    EXPECT_EQ(EditFilterItem(0, 1, 1, "9", 2, "changed", "2", 1, "a@b", 2, vb::True, vb::True,
                             vb::True, "4", &view),
              vb::True);
    EXPECT_EQ(columnsOf(1), (QStringList{"changed", ":메일본문", "O", "5"}));
    EXPECT_EQ(colourOf(1), kRuleInUseColor);
    // The other row is untouched.
    EXPECT_EQ(columnsOf(0)[0], "first");
    rules.GetFilterByNumber(1);
    EXPECT_EQ(rules.Filter_Count(), 5);
    EXPECT_EQ(rules.Filter_Word2(), "a@b");
    EXPECT_EQ(rules.Filter_Process(), 2);

    // The rule's own unchanged fields pass; another rule's do not.
    EXPECT_EQ(EditFilter(0, 0, "8", 1, "first", "1", vb::False, &view), vb::True);
    EXPECT_EQ(colourOf(0), kRuleUnusedColor);
    boxes.expect(gui::vbOK, "이미 필터가 존재합니다.");
    // Giving rule 0 the fields rule 1 now holds is refused, and the row keeps its word.
    EXPECT_EQ(EditFilterItem(0, 0, 0, "9", 2, "changed", "2", 1, "a@b", 0, vb::True, vb::True,
                             vb::False, "", &view),
              vb::False);
    EXPECT_EQ(columnsOf(0)[0], "first");
}

TEST_F(FilterListTest, EditWithoutAViewChangesTheRuleAndSaysSo) {
    addPlain(1, "pass");
    // EditFilter sets grade, expand and flag to 0 or False and clears the second part.
    EXPECT_EQ(EditFilter(1, 0, "2", 2, "friend@a.org", "", vb::True, nullptr), vb::True);
    rules.GetFilterByNumber(0);
    EXPECT_EQ(rules.Filter_Word(), "friend@a.org");
    EXPECT_EQ(rules.Filter_Grade(), 0);
    EXPECT_EQ(rules.Filter_Expand(), vb::False);
    EXPECT_EQ(rules.Filter_Flag(), vb::False);
    EXPECT_EQ(rules.Filter_Property2(), "");
}

TEST_F(FilterListTest, DeleteMarksTheRuleAndReportsAMissingOne) {
    addPlain(0, "a");
    addPlain(0, "b");
    // The rule is marked deleted, so the reload shows only b, with number 1.
    DeleteFilterItem(0);
    LoadFilterList(0, &view);
    EXPECT_EQ(rowsOf(view), (std::vector<Row>{{"b", 1}}));
    boxes.expect(gui::vbOK, "필터를 삭제하지 못했습니다.");
    // An unknown number is reported with a critical box.
    DeleteFilterItem(900);
    EXPECT_EQ(boxes.shown().back().style, gui::vbCritical);
}

}  // namespace
}  // namespace lists
