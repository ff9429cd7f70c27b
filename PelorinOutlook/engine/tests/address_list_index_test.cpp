// One address-list stage over a list of every entry form: which entry takes
// a sender (the first live one of the flag in list order), what it puts into
// the comment, whose hit counter grows, and that edits are seen at once.
#include <gtest/gtest.h>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/code_tables.h"

namespace {

using namespace engine;

class AddressListStage : public ::testing::Test {
protected:
    void SetUp() override {
        list.InitPelorinEmail("");
        for (const auto& [text, flag] : std::vector<std::pair<QString, uint8_t>>{
                 {"kim@example.com", SpammerEntry},            // 0
                 {"@Example.COM", SpammerEntry},               // 1: a later domain entry
                 {"lee@example.com", SpammerEntry},            // 2: deleted below
                 {"nobody@other.org , 홍길동", SpammerEntry},  // 3: address, name
                 {" park@example.net", SpammerEntry},          // 4: no comma, kept untrimmed
                 {"@", SpammerEntry},                          // 5: compared whole
                 {"Choi@Mail.example", FriendEntry},           // 6
                 {", @Spam.example", SpammerEntry},            // 7: empty first alternative
                 {"@sub.example", SpammerEntry},               // 8
                 {"ÄRGER@example.de", SpammerEntry},           // 9
                 {"Fan", SpammerEntry},                        // 10: a name
                 {"fan@late.example", SpammerEntry},           // 11
             })
            list.AddEmailData(text, flag, 0);
        list.DelEmailDataByNumber(2);
    }

    QString check(const QString& name, const QString& email, uint8_t flag) {
        CheckResult result = NewCheckResult();
        CheckEmailList(list, flag, name, email, result);
        EXPECT_EQ(result.matched != vb::False, !result.comment.isEmpty());
        return result.comment;
    }

    PelorinEmail list;
};

TEST_F(AddressListStage, FirstLiveEntryOfTheFlagTakesTheSender) {
    struct Case {
        QString name, email;
        uint8_t flag;
        QString comment;  // empty: no entry hits
    } cases[] = {
        {"Kim", "kim@example.com", SpammerEntry, "kim@example.com"},
        {"Kim", "KIM@EXAMPLE.COM", SpammerEntry, "kim@example.com"},
        {"Lee", "lee@example.com", SpammerEntry, "@Example.COM"},
        {"홍길동", "x@y.example", SpammerEntry, "nobody@other.org , 홍길동"},
        {"X", "NOBODY@other.org", SpammerEntry, "nobody@other.org , 홍길동"},
        {"Park", "park@example.net", SpammerEntry, ""},
        {"Park", " park@example.net", SpammerEntry, " park@example.net"},
        {"", "@", SpammerEntry, "@"},
        {"choi", "CHOI@mail.example", FriendEntry, "Choi@Mail.example"},
        {"choi", "CHOI@mail.example", SpammerEntry, ""},
        {"Kim", "kim@example.com", FriendEntry, ""},
        {"x", "a@SPAM.example", SpammerEntry, ", @Spam.example"},
        {"x", "a@sub.example.org", SpammerEntry, "@sub.example"},
        {"x", "a@asub.example", SpammerEntry, ""},
        {"fan of @sub.example", "z@z.example", SpammerEntry, "@sub.example"},
        {"x", "ärger@EXAMPLE.de", SpammerEntry, "ÄRGER@example.de"},
        {"FAN", "fan@late.example", SpammerEntry, "Fan"},  // the earlier entry, by the name
        {"Fan club", "fan@late.example", SpammerEntry, "fan@late.example"},
        {"   ", "   ", SpammerEntry, ""},
        {"", "", SpammerEntry, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.name, c.email, c.flag), c.comment)
            << c.name.toStdString() << " <" << c.email.toStdString() << ">";
}

TEST_F(AddressListStage, HitCountsOnTheEntryAndEditsAreSeen) {
    check("Lee", "lee@example.com", SpammerEntry);
    check("Lee", "lee@example.com", SpammerEntry);
    EXPECT_EQ(list.DataAt(1).Count, 2);
    EXPECT_EQ(list.DataAt(2).Count, 0);
    EXPECT_EQ(list.Filter_Number(), 1);  // the cursor is on the hit

    list.EditEmailDataByNumber(1, "@other.example", SpammerEntry, -1);
    EXPECT_EQ(check("Lee", "lee@example.com", SpammerEntry), "");
    EXPECT_EQ(list.Filter_Number(), list.DataCount() - 1);  // a miss walks to the end
    list.EditEmailDataByIndex(list.DataAt(2).Index, "lee@example.com", SpammerEntry, 0);
    EXPECT_EQ(check("Lee", "lee@example.com", SpammerEntry), "lee@example.com");
    list.DelEmailDataByIndex(list.DataAt(2).Index);
    list.AddEmailData("LEE@example.com", SpammerEntry, 0);
    EXPECT_EQ(check("Lee", "lee@example.com", SpammerEntry), "LEE@example.com");
}

}  // namespace
