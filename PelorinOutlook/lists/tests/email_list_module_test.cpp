// The address-list procedures against a real address list and a real view.
#include "PelorinOutlook/lists/email_list_module.h"

#include <QTreeWidgetItem>
#include <string>
#include <vector>

#include "PelorinOutlook/lists/tests/list_test_support.h"
#include "platform/vb/vb.h"

namespace lists {
namespace {

using Row = std::pair<QString, int>;

// emails, rules, view, boxes and rowsOf come from testing::ListProcedureTest.
class EmailListTest : public testing::ListProcedureTest {
protected:
    // "flag:text:count" of every live entry, in list order.
    QStringList liveEntries() {
        QStringList entries;
        emails.MoveFirst();
        while (emails.GetNextData() != vb::False) {
            if (emails.Filter_Del() != vb::False) continue;
            entries << QStringLiteral("%1:%2:%3")
                           .arg(emails.Filter_Flag())
                           .arg(emails.Filter_Email())
                           .arg(emails.Filter_Count());
        }
        return entries;
    }
    void selectRows(std::initializer_list<int> indexes) {
        // Cleared first, so only the given indexes end up selected.
        view.clearSelection();
        for (int i : indexes) view.topLevelItem(i)->setSelected(true);
    }
};

// Exact text of the format refusal box.
const QString kBadFormat = QStringLiteral(
    "[',\"] 문자가 있거나 문자열 길이가 올바르지 않습니다.\r\n또한 , 는 한개만 들어갈 수 "
    "있습니다.");

TEST(ValidateEmailText, AcceptsOneOrTwoWordsOfAtMostSixtyCharacters) {
    struct Case {
        QString text;
        bool valid;
    };
    // Sixty characters pass and sixty-one fail; one inner comma passes, while two commas or a
    // comma at either end fail; a text with no "@" passes, so the shape of an address is not
    // checked.
    const Case cases[] = {
        {"user@example.com", true},
        {"@example.com", true},
        {"홍길동,user@example.com", true},
        {"no at sign here", true},
        {QString(60, u'a'), true},
        {QString(61, u'a'), false},
        {"a,b,c", false},
        {",user@example.com", false},
        {"user@example.com,", false},
        {"o'brien@example.com", false},
        {"\"name\"@example.com", false},
        {"   ", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateEmailText(c.text), vb::fromBool(c.valid)) << c.text.toStdString();
}

TEST_F(EmailListTest, LoadListsTheLiveEntriesOfOneFlagWithTheirNumbers) {
    emails.AddEmailData("friend@a.org", 1, 3);
    emails.AddEmailData("spam@b.org", 0, 7);
    emails.AddEmailData("gone@a.org", 1, 0);
    emails.AddEmailData("@c.org", 1, 0);
    emails.DelEmailDataByNumber(2);
    // The stale row shows that loading clears the view first.
    view.addTopLevelItem(new QTreeWidgetItem(QStringList{"stale"}));

    LoadEmailList(1, &view);
    EXPECT_EQ(rowsOf(view), (std::vector<Row>{{"friend@a.org", 0}, {"@c.org", 3}}));
    EXPECT_EQ(view.topLevelItem(0)->text(1), "3");
    LoadEmailList(0, &view);
    EXPECT_EQ(rowsOf(view), (std::vector<Row>{{"spam@b.org", 1}}));
    EXPECT_EQ(view.topLevelItem(0)->text(1), "7");
}

TEST_F(EmailListTest, AddPutsEntryAndSelectedRowInStep) {
    // The leading space passes validation and is stored as it is.
    EXPECT_EQ(AddEmailItem(1, " first@a.org", &view, true), vb::True);
    EXPECT_EQ(AddEmailItem(1, "홍길동,second@a.org", &view, true), vb::True);
    // The first entry of an empty list is number 0: its row points at it.
    EXPECT_EQ(rowsOf(view), (std::vector<Row>{{" first@a.org", 0}, {"홍길동,second@a.org", 1}}));
    // A new row shows the starting count "0".
    EXPECT_EQ(view.topLevelItem(1)->text(1), "0");
    // SelectNewRow moved the selection from the first row to the new one.
    EXPECT_FALSE(view.topLevelItem(0)->isSelected());
    EXPECT_TRUE(view.topLevelItem(1)->isSelected());
    EXPECT_EQ(liveEntries(), (QStringList{"1: first@a.org:0", "1:홍길동,second@a.org:0"}));
}

TEST_F(EmailListTest, AddRefusesBadTextsAndDuplicatesWithTheirBoxes) {
    ASSERT_EQ(AddEmailItem(1, "known@a.org", &view, true), vb::True);
    boxes.expect(gui::vbOK, kBadFormat);
    EXPECT_EQ(AddEmailItem(1, "a,b,c", &view, true), vb::False);
    boxes.expect(gui::vbOK, "이미 같은 값이 존재합니다.");
    // The duplicate test ignores letter case.
    EXPECT_EQ(AddEmailItem(1, "KNOWN@a.org", &view, true), vb::False);
    ASSERT_EQ(boxes.shown().size(), 2u);
    // A format refusal uses an exclamation box and a duplicate uses an information box.
    EXPECT_EQ(boxes.shown()[0].style, gui::vbExclamation);
    EXPECT_EQ(boxes.shown()[1].style, gui::vbInformation);
    EXPECT_EQ(boxes.shown()[1].title, "펠로린");

    // The import passes no messages: the same refusals are silent.
    EXPECT_EQ(AddEmailItem(1, "a,b,c", &view, false), vb::False);
    EXPECT_EQ(AddEmailItem(1, "Known@A.org", &view, false), vb::False);
    EXPECT_EQ(liveEntries(), QStringList{"1:known@a.org:0"});
    EXPECT_EQ(view.topLevelItemCount(), 1);
}

TEST_F(EmailListTest, AddRefusesATextTheListHoldsButTheViewDoesNotShow) {
    // A sender action added the friend while the page was open: a new row
    // would get number 0 and point at the other entry.
    ASSERT_EQ(AddEmailItem(1, "other@a.org", &view, true), vb::True);
    // AddFriendEmail touches only the list object, so the view still has one row.
    ASSERT_EQ(AddFriendEmail("late@a.org"), vb::True);
    boxes.expect(gui::vbOK, "이미 같은 값이 존재합니다.");
    EXPECT_EQ(AddEmailItem(1, "late@a.org", &view, true), vb::False);
    EXPECT_EQ(rowsOf(view), (std::vector<Row>{{"other@a.org", 0}}));
    view.clearSelection();
    // Shows that the refused add left both entries alone.
    DeleteEmailItem(1, &view);  // nothing selected: nothing deleted
    EXPECT_EQ(liveEntries(), (QStringList{"1:other@a.org:0", "1:late@a.org:0"}));
}

TEST_F(EmailListTest, AddingToOneViewTakesTheTextOutOfTheOther) {
    QTreeWidget spammers;
    ASSERT_EQ(AddEmailItem(0, "keep@b.org", &spammers, true), vb::True);
    ASSERT_EQ(AddEmailItem(0, "Move@b.org", &spammers, true), vb::True);
    // The friend add does not remove the spammer entry; RemoveEmailFromView does that.
    ASSERT_EQ(AddEmailItem(1, "move@b.org", &view, true), vb::True);
    RemoveEmailFromView("move@b.org", &spammers);
    EXPECT_EQ(rowsOf(spammers), (std::vector<Row>{{"keep@b.org", 0}}));
    EXPECT_EQ(liveEntries(), (QStringList{"0:keep@b.org:0", "1:move@b.org:0"}));
    // A text no row shows changes nothing.
    RemoveEmailFromView("nowhere@b.org", &spammers);
    EXPECT_EQ(spammers.topLevelItemCount(), 1);
}

TEST_F(EmailListTest, EditChangesTheTextAndKeepsTheCount) {
    emails.AddEmailData("old@a.org", 1, 9);
    emails.AddEmailData("other@a.org", 1, 0);
    LoadEmailList(1, &view);
    // Entry 0 takes the new text and keeps its count of 9.
    EXPECT_EQ(EditEmailItem(1, 0, "new@a.org", &view), vb::True);
    EXPECT_EQ(liveEntries(), (QStringList{"1:new@a.org:9", "1:other@a.org:0"}));

    // The edited row's own text counts: an unchanged text or a change of
    // letter case only is refused.
    boxes.expect(gui::vbOK, "이미 같은 값이 존재합니다.");
    EXPECT_EQ(EditEmailItem(1, 1, "other@a.org", &view), vb::False);
    boxes.expect(gui::vbOK, "이미 같은 값이 존재합니다.");
    EXPECT_EQ(EditEmailItem(1, 1, "OTHER@a.org", &view), vb::False);
    boxes.expect(gui::vbOK, kBadFormat);
    EXPECT_EQ(EditEmailItem(1, 1, "it's@a.org", &view), vb::False);
    // A number the list does not have.
    boxes.expect(gui::vbOK, "이메일을 수정할 수 없었습니다.");
    // Number 5 is not in the list, so the edit fails with a critical error box.
    EXPECT_EQ(EditEmailItem(1, 5, "fresh@a.org", &view), vb::False);
    EXPECT_EQ(boxes.shown().back().style, gui::vbCritical);
    // None of the refused edits reached the list.
    EXPECT_EQ(liveEntries(), (QStringList{"1:new@a.org:9", "1:other@a.org:0"}));
}

TEST_F(EmailListTest, ResetAndDeleteActOnExactlyTheSelectedRows) {
    for (const char* text : {"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org"})
        emails.AddEmailData(text, 1, 4);
    LoadEmailList(1, &view);
    // The view now reads e, d, c, b, a, so rows 0, 2 and 4 are e, c and a; only their Tags lead to
    // the right entries.
    view.sortItems(0, Qt::DescendingOrder);  // view order differs from list order
    selectRows({0, 2, 4});                   // e, c, a
    ResetEmailCount(1, &view);
    EXPECT_EQ(liveEntries(), (QStringList{"1:a@x.org:0", "1:b@x.org:4", "1:c@x.org:0",
                                          "1:d@x.org:4", "1:e@x.org:0"}));
    // View row 2 is c, reset to 0; row 1 is d and keeps 4.
    EXPECT_EQ(view.topLevelItem(2)->text(1), "0");
    EXPECT_EQ(view.topLevelItem(1)->text(1), "4");

    selectRows({0, 2, 4});
    DeleteEmailItem(1, &view);
    EXPECT_EQ(liveEntries(), (QStringList{"1:b@x.org:4", "1:d@x.org:4"}));
    // The remaining rows keep the view order and their original numbers, 3 and 1.
    EXPECT_EQ(rowsOf(view), (std::vector<Row>{{"d@x.org", 3}, {"b@x.org", 1}}));
}

TEST_F(EmailListTest, DeleteReportsARowWhoseEntryIsGone) {
    AddEmailItem(1, "a@x.org", &view, true);
    view.topLevelItem(0)->setSelected(true);
    // No entry has number 900, so the delete fails and shows its box.
    SetRowTag(view.topLevelItem(0), 900);  // outside the list object
    boxes.expect(gui::vbOK, "이메일을 삭제할 수 없었습니다.");
    DeleteEmailItem(1, &view);
    EXPECT_EQ(view.topLevelItemCount(), 1);  // the row stays with its entry
}

TEST_F(EmailListTest, SenderActionsMoveATextBetweenFriendsAndSpammers) {
    // The first entry of an empty list is added: True.
    EXPECT_EQ(AddFriendEmail("홍길동,hong@a.org"), vb::True);
    EXPECT_EQ(AddFriendEmail("홍길동,hong@a.org"), vb::False);
    // A blank text is refused.
    EXPECT_EQ(AddFriendEmail("  "), vb::False);

    // Add to spammers: the friend entry goes, matched exactly.
    EXPECT_EQ(AddSpammerEmail("홍길동,hong@a.org"), vb::True);
    // The removal matches exactly, so a different letter case leaves the friend entry in place.
    RemoveFriendEmail("홍길동,HONG@a.org");
    // AddSpammerEmail leaves the friend entry; the caller removes it.
    EXPECT_EQ(liveEntries(), (QStringList{"1:홍길동,hong@a.org:0", "0:홍길동,hong@a.org:0"}));
    RemoveFriendEmail("홍길동,hong@a.org");
    EXPECT_EQ(liveEntries(), QStringList{"0:홍길동,hong@a.org:0"});

    // Back to friends and to spammers again: the removal finds the live
    // entry, not the deleted one it left before.
    EXPECT_EQ(AddFriendEmail("홍길동,hong@a.org"), vb::True);
    RemoveSpammerEmail("홍길동,hong@a.org");
    EXPECT_EQ(AddSpammerEmail("홍길동,hong@a.org"), vb::True);
    RemoveFriendEmail("홍길동,hong@a.org");
    EXPECT_EQ(liveEntries(), QStringList{"0:홍길동,hong@a.org:0"});
}

TEST_F(EmailListTest, WithoutTheListObjectTheErrorBoxSpeaks) {
    // With no address list object, each procedure below fails without throwing.
    engine::UserEmailList = nullptr;
    boxes.expect(gui::vbOK, "이메일을 로드할 수 없었습니다.");
    LoadEmailList(1, &view);
    boxes.expect(gui::vbOK, "이메일을 추가할 수 없었습니다.");
    EXPECT_EQ(AddEmailItem(1, "a@x.org", &view, false), vb::False);
    // The sender add also returns False.
    EXPECT_EQ(AddFriendEmail("a@x.org"), vb::False);
    RemoveFriendEmail("a@x.org");  // silent
    // The failed load and add left no rows.
    EXPECT_EQ(view.topLevelItemCount(), 0);
}

}  // namespace
}  // namespace lists
