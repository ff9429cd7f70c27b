// The check of one mail on a temporary profile: stage order, friend-only
// modes, the same-Exchange pass, address entries, rules and their folders.
#include <functional>

#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/judged_body.h"
#include "PelorinOutlook/engine/special_filter.h"
#include "PelorinOutlook/engine/verdict_batch.h"
#include "check_fixture.h"
#include "mailclient/model/attachments.h"
#include "mailclient/model/user_properties.h"

namespace {

using namespace engine;
using engine::testing::CheckFixture;
using engine::testing::message;
using engine::testing::Outcome;

// The Inbox's name as a QString; a case expects it as the folder whenever the check leaves the
// mail where deliver put it.
const QString kInbox = QString::fromUtf8(mailclient::store::kInboxName);

// What one case expects from check: the verdict, the filter name and comment of the last result
// row written during that check, and the name of the folder holding the mail afterwards. Empty
// name and comment are also what check reports when no row was written, so those expectations
// cover both.
struct Expected {
    bool spam;
    QString filterName;
    QString comment;
    QString folder;
};

// One scenario: setup runs on the fixture after the lists and settings are reset, then mail is
// delivered to the Inbox and checked. isNewMail false stands for a batch run over mail already
// delivered; the test names rely on this for the fast check.
struct Case {
    const char* name;
    std::function<void(CheckFixture&)> setup;
    std::string mail;
    Expected expected;
    bool isNewMail = true;
};

class CheckMailTest : public CheckFixture {
protected:
    // Reinitialises all four lists so that no case sees entries or rules added by an earlier case
    // in the same run.
    void resetLists() {
        emails.InitPelorinEmail("");
        black.InitPelorinEmail("");
        rules.InitPelorinFilter("");
        online.InitPelorinFilter("");
        // Option changes made in a setup, such as a friend-only mode, would otherwise carry into
        // every later case.
        engine::testing::resetCheckSettings();
    }

    // Cases run in order on one fixture and one Inbox, so mails from earlier cases stay delivered.
    // Every expectation is tagged with the case name, and a failing case does not stop the ones
    // after it.
    void run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            resetLists();
            c.setup(*this);
            Outcome out = check(c.mail, c.isNewMail);
            EXPECT_EQ(out.spam, c.expected.spam) << c.name;
            EXPECT_EQ(out.filterName, c.expected.filterName) << c.name;
            EXPECT_EQ(out.comment, c.expected.comment) << c.name;
            EXPECT_EQ(out.folder, c.expected.folder) << c.name;
        }
    }
};

const std::string kKimMail = message("From: Kim <kim@example.com>\nSubject: hello\n");

TEST_F(CheckMailTest, AddressListsAndTheirOrder) {
    run({
        {"spammer before friend",
         [](CheckFixture& f) {
             // The same address as both friend and spammer: in the default mode the spammer entry
             // decides.
             f.emails.AddEmailData("kim@example.com", FriendEntry, 0);
             f.emails.AddEmailData("kim@example.com", SpammerEntry, 0);
         },
         kKimMail,
         {true, kSpammerListFilter, "kim@example.com", kDefaultSpamFolderName}},
        {"friend-only mode: the friend passes",
         [](CheckFixture& f) {
             f.emails.AddEmailData("kim@example.com", FriendEntry, 0);
             f.emails.AddEmailData("kim@example.com", SpammerEntry, 0);
             // In friend-only mode the friend entry is consulted first and keeps the mail in the
             // Inbox, despite the spammer entry for the same address.
             Option_OnlyFriend_Use = vb::True;
         },
         kKimMail,
         {false, kFriendListFilter, "kim@example.com", kInbox}},
        {"friend-only mode: a stranger is spam without a filter name",
         [](CheckFixture&) { Option_OnlyFriend_Use = vb::True; },
         kKimMail,
         {true, "", "친구목록만허용", kDefaultSpamFolderName}},
        {"friend-only mode skips pass rules",
         [](CheckFixture& f) {
             Option_OnlyFriend_Use = vb::True;
             // Even a matching pass rule does not keep a stranger in friend-only mode; the mail is
             // spam with the mode's comment and no filter name.
             f.addRule(f.rules, PassRule, "8", CondContains, "hello");
         },
         kKimMail,
         {true, "", "친구목록만허용", kDefaultSpamFolderName}},
        {"friend-and-pass mode: a pass rule passes",
         [](CheckFixture& f) {
             // The friend-and-pass mode lets a pass rule keep the mail, reported under the
             // pass-rule filter name.
             Option_FriendPass_Use = vb::True;
             f.addRule(f.rules, PassRule, "8", CondContains, "hello");
         },
         kKimMail,
         {false, kPassRuleFilter, "hello", kInbox}},
        {"friend-and-pass mode: a spammer entry is not consulted",
         [](CheckFixture& f) {
             Option_FriendPass_Use = vb::True;
             // In this mode a spammer entry is not what decides: the mail is spam only because it
             // is neither a friend nor passed, so the comment is the mode's own.
             f.emails.AddEmailData("kim@example.com", SpammerEntry, 0);
         },
         kKimMail,
         {true, "", "친구목록/통과만허용", kDefaultSpamFolderName}},
        {"domain entry hits an address in capitals",
         [](CheckFixture& f) { f.emails.AddEmailData("@Example.COM", SpammerEntry, 0); },
         message("From: Kim <KIM@EXAMPLE.COM>\nSubject: hi\n"),
         {true, kSpammerListFilter, "@Example.COM", kDefaultSpamFolderName}},
        {"a whole address does not hit a longer one ending with it",
         [](CheckFixture& f) { f.emails.AddEmailData("kim@example.com", SpammerEntry, 0); },
         message("From: joe.kim@example.com\nSubject: hi\n"),
         {false, "", "", kInbox}},
        {"address, comma and name: the name hits whatever the address",
         [](CheckFixture& f) {
             // The part after the comma is a name; the sender's address matches neither part's
             // address, yet the expected hit reports the whole entry as its comment.
             f.emails.AddEmailData("nobody@other.org, 홍길동", SpammerEntry, 0);
         },
         message("From: =?utf-8?B?7ZmN6ri464+Z?= <any@where.example>\nSubject: hi\n"),
         {true, kSpammerListFilter, "nobody@other.org, 홍길동", kDefaultSpamFolderName}},
        {"online black list, then switched off",
         [](CheckFixture& f) { f.black.AddEmailData("@example.com", SpammerEntry, 0); },
         kKimMail,
         {true, kOnlineFilter, "@example.com", kDefaultSpamFolderName}},
        {"online switch off",
         [](CheckFixture& f) {
             f.black.AddEmailData("@example.com", SpammerEntry, 0);
             // The case before this one shows the online black list is on at the start values;
             // turning the option off lets the same mail through.
             Option_Online_Use = vb::False;
         },
         kKimMail,
         {false, "", "", kInbox}},
    });
}

TEST_F(CheckMailTest, SameExchangeSenderPassesBeforeEveryLaterStage) {
    // The expectations treat this sender as one from the same Exchange organisation.
    const std::string mail = message("From: Kim <o/u=kim@exchange.example>\nSubject: hello\n");
    run({
        {"passes, stays",
         [](CheckFixture& f) {
             f.addRule(f.rules, BlockRule, "8", CondContains, "hello");
             f.addRule(f.rules, PassRule, "8", CondContains, "hello", 0, "", "pass rule");
             f.emails.AddEmailData("o/u=kim@exchange.example", FriendEntry, 0);
             // A block rule, a pass rule, a friend entry and a special rule all match this mail.
             // The expected same-Exchange comment shows the pass is taken before any of them, and
             // that it keeps the mail in the Inbox.
             Option_SFilter_NoKorean = vb::True;
         },
         mail,
         {false, kSpecialFilter, kSameExchangeComment, kInbox}},
        {"the spammer list still runs first",
         [](CheckFixture& f) { f.emails.AddEmailData("@exchange.example", SpammerEntry, 0); },
         mail,
         {true, kSpammerListFilter, "@exchange.example", kDefaultSpamFolderName}},
        {"switched off, the block rule decides",
         [](CheckFixture& f) {
             // With the same-Exchange pass off, the block rule that it overrode in the first case
             // decides.
             Option_SFilter_Exchange = vb::False;
             f.addRule(f.rules, BlockRule, "8", CondContains, "hello");
         },
         mail,
         {true, kBlockRuleFilter, "hello", kDefaultSpamFolderName}},
    });
}

TEST_F(CheckMailTest, RulesGradesPartsAndTheFastBatchCheck) {
    // Subject "plain", with the word in capitals in the body only; a rule on "pills" can hit it
    // only if the body is read.
    const std::string bodyWord = message("From: a@b.example\nSubject: plain\n", "buy PILLS now\n");
    run({
        {"grade above the current grade is skipped",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "8", CondContains, "hello", 2); },
         kKimMail,
         {false, "", "", kInbox}},
        {"grade 2 applies at grade 2",
         [](CheckFixture& f) {
             // The first case shows that at the start values a grade 2 rule is skipped; raising
             // the current grade to 2 makes it apply.
             Option_Filter_NewGrade = 2;
             // With no comment given, the result's comment is the rule's word, as in most cases
             // below.
             f.addRule(f.rules, BlockRule, "8", CondContains, "hello", 2);
         },
         kKimMail,
         {true, kBlockRuleFilter, "hello", kDefaultSpamFolderName}},
        {"codes 9 and 8: the subject in capitals hits",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "9,8", CondContains, "hello"); },
         message("From: a@b.example\nSubject: HELLO\n"),
         {true, kBlockRuleFilter, "hello", kDefaultSpamFolderName}},
        {"body word, new mail",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "9", CondContains, "pills"); },
         bodyWord,
         {true, kBlockRuleFilter, "pills", kDefaultSpamFolderName}},
        {"body word, batch run with the fast check: the body is not read",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "9,8", CondContains, "pills"); },
         bodyWord,
         {false, "", "", kInbox},
         false},
        {"body word, batch run without the fast check",
         [](CheckFixture& f) {
             // The case before this one shows that with the fast check on, a batch run misses a
             // body word; turning it off makes the body be read again.
             Option_Filtering_Fast = vb::False;
             f.addRule(f.rules, BlockRule, "9", CondContains, "pills");
         },
         bodyWord,
         {true, kBlockRuleFilter, "pills", kDefaultSpamFolderName},
         false},
        {"two parts, the second misses: the next rule is tried",
         [](CheckFixture& f) {
             // A two-part rule: the sixth to eighth arguments give the second part's property,
             // word and condition. Here the first flag after the comment is True, where addRule
             // passes False. The second part misses, so the rule fails as a whole and the next
             // rule decides.
             f.rules.AddFilterData(BlockRule, 0, "8", "plain", CondContains, "9", "absent",
                                   CondContains, 0, "", "two-part", vb::True, vb::True, vb::True,
                                   0);
             // Code 2 matches the sender's domain, which shows the stage carries on past the
             // failed two-part rule.
             f.addRule(f.rules, BlockRule, "2", CondContains, "b.example", 0, "", "next rule");
         },
         bodyWord,
         {true, kBlockRuleFilter, "next rule", kDefaultSpamFolderName}},
        {"two parts hit: the rule's folder",
         [](CheckFixture& f) {
             // Both parts hit, and folder code 3 sends the mail to the adult folder rather than
             // the default spam folder.
             f.rules.AddFilterData(BlockRule, 0, "8", "plain", CondContains, "9", "pills",
                                   CondContains, 0, "3", "two-part", vb::True, vb::True, vb::True,
                                   0);
         },
         bodyWord,
         {true, kBlockRuleFilter, "two-part", kAdultSpamFolderName}},
        {"two parts in a batch: the second part is read in full",
         [](CheckFixture& f) {
             // A batch run with the fast check on, yet the body part hits. With the comment empty,
             // the result's comment is the first part's word.
             f.rules.AddFilterData(BlockRule, 0, "8", "plain", CondContains, "9", "pills",
                                   CondContains, 0, "4", "", vb::True, vb::True, vb::True, 0);
         },
         bodyWord,
         {true, kBlockRuleFilter, "plain", kVirusSpamFolderName},
         false},
        {"pieces that are not numbers are skipped",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "x, ,8", CondContains, "plain"); },
         bodyWord,
         {true, kBlockRuleFilter, "plain", kDefaultSpamFolderName}},
        {"a pass rule runs before the friend list and keeps the mail",
         [](CheckFixture& f) {
             // The pass rule's result is reported rather than the friend entry's, so pass rules
             // are tried before the friend list.
             f.addRule(f.rules, PassRule, "8", CondContains, "plain", 0, "", "newsletter");
             f.emails.AddEmailData("a@b.example", FriendEntry, 0);
         },
         bodyWord,
         {false, kPassRuleFilter, "newsletter", kInbox}},
        {"a numeric word that is no number ends the rule stage",
         [](CheckFixture& f) {
             // An at-least condition whose word is no number ends the user rule stage: the next
             // user rule on "plain" would hit but is never reached. The online rules still run,
             // and one of them decides.
             f.addRule(f.rules, BlockRule, "11", CondAtLeast, "big");
             f.addRule(f.rules, BlockRule, "8", CondContains, "plain");
             f.addRule(f.online, BlockRule, "9", CondContains, "pills", 0, "", "online rule");
         },
         bodyWord,
         {true, kOnlineFilter, "online rule", kDefaultSpamFolderName}},
        {"online rule above the current grade",
         [](CheckFixture& f) { f.addRule(f.online, BlockRule, "9", CondContains, "pills", 3); },
         bodyWord,
         {false, "", "", kInbox}},
    });
}

TEST_F(CheckMailTest, PropertiesAndConditions) {
    // The whole message is over 100000 bytes, so the at-least size rule below hits it.
    std::string big = message("From: a@b.example\nSubject: big\n", std::string(100000, 'x'));
    std::string html = message(
        "From: a@b.example\nSubject: links\nMIME-Version: 1.0\n"
        "Content-Type: text/html; charset=us-ascii\n",
        "<html><body><a href=\"http://www.spam-shop.example/buy\">buy</a></body></html>\n");
    run({
        {"condition 3 on an empty subject",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "8", CondBlank, ""); },
         message("From: a@b.example\nSubject: \n"),
         {true, kBlockRuleFilter, "", kDefaultSpamFolderName}},
        {"condition 1 never hits an empty subject",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "8", CondContains, ""); },
         message("From: a@b.example\nSubject: \n"),
         {false, "", "", kInbox}},
        {"code 24 tests the link hosts whatever the condition",
         [](CheckFixture& f) {
             f.addRule(f.rules, BlockRule, "24", CondEquals, "spam-shop.example");
         },
         html,
         {true, kBlockRuleFilter, "spam-shop.example", kDefaultSpamFolderName}},
        {"code 24 without the host",
         [](CheckFixture& f) {
             f.addRule(f.rules, BlockRule, "24", CondContains, "other.example");
         },
         html,
         {false, "", "", kInbox}},
        {"size at least 100000",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "11", CondAtLeast, "100000"); },
         big,
         {true, kBlockRuleFilter, "100000", kDefaultSpamFolderName}},
        {"size below 100000",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "11", CondAtLeast, "100000"); },
         kKimMail,
         {false, "", "", kInbox}},
        {"high importance whatever the word",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "15", CondHigh, "ignored"); },
         message("From: a@b.example\nSubject: x\nImportance: high\n"),
         {true, kBlockRuleFilter, "ignored", kDefaultSpamFolderName}},
        {"normal importance is not high",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "15", CondHigh, "ignored"); },
         kKimMail,
         {false, "", "", kInbox}},
        {"Cc address, then Cc count",
         [](CheckFixture& f) {
             // With two Cc addresses the count rule (at least 3) misses, so the Cc address rule
             // after it decides.
             f.addRule(f.rules, BlockRule, "19", CondAtLeast, "3");
             f.addRule(f.rules, BlockRule, "17", CondContains, "@cc.example");
         },
         message("From: a@b.example\nSubject: x\nCc: one@cc.example, two@cc.example\n"),
         {true, kBlockRuleFilter, "@cc.example", kDefaultSpamFolderName}},
        {"To count and To name",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "22", CondEquals, "2"); },
         message("From: a@b.example\nSubject: x\nTo: one@x.example, Two <two@x.example>\n"),
         {true, kBlockRuleFilter, "2", kDefaultSpamFolderName}},
        {"sending server",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "4", CondContains, "[10.0.0.1]"); },
         kKimMail,
         {true, kBlockRuleFilter, "[10.0.0.1]", kDefaultSpamFolderName}},
        {"regular expression through the native library",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "8", CondRegex, "^\\(광고\\)"); },
         message("From: a@b.example\nSubject: =?utf-8?B?KOq0keqzoCkg7ZWg7J24?=\n"),
         {true, kBlockRuleFilter, "^\\(광고\\)", kDefaultSpamFolderName}},
        {"code 21 reads nothing",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "21", CondContains, "reply"); },
         message("From: a@b.example\nSubject: x\nReply-To: reply@x.example\n"),
         {false, "", "", kInbox}},
    });
}

TEST_F(CheckMailTest, LargeMailsAreJudgedOnTheStartOfTheirBodyAndOnEveryAttachment) {
    // Bodies past the judged size: a word near the start hits; a word only
    // past the judged bytes is not looked for.
    auto largeBody = [](const std::string& early, const std::string& late) {
        // The early word sits at the start, then whole lines are appended until the body reaches
        // one and a half times kJudgedBodyBytes. This puts the late word at least half the judged
        // size beyond the limit.
        std::string body = "Dear friend, " + early + " inside.\n";
        const std::string line = "the quick brown fox jumps over the lazy dog 0123456789\n";
        while (body.size() < kJudgedBodyBytes + kJudgedBodyBytes / 2) body += line;
        return body + late + "\n";
    };
    const std::string plain =
        message("From: a@b.example\nSubject: big\n", largeBody("jackpot", "lateword"));
    // The same large body as HTML, sent base64-encoded. The hit on the literal "<b>jackpot</b>"
    // shows that the body is decoded and its tags kept before it is judged.
    const std::string html = message(
        "From: a@b.example\nSubject: big\nMIME-Version: 1.0\n"
        "Content-Type: text/html; charset=us-ascii\nContent-Transfer-Encoding: base64\n",
        [&] {
            const QByteArray text = QByteArray::fromStdString(
                "<html><body>" + largeBody("<b>jackpot</b>", "lateword") + "</body></html>");
            QByteArray encoded = text.toBase64();
            std::string lines;
            // Splits the base64 text into lines of 76 characters, the MIME line length.
            for (qsizetype i = 0; i < encoded.size(); i += 76)
                lines += encoded.mid(i, 76).toStdString() + "\n";
            return lines;
        }());
    // Many attachments, each named.
    constexpr int kParts = 3000;
    // A text part, then 3000 attachments, each named file0.bin through file2999.bin and each
    // carrying a short base64 payload.
    std::string parts = "--b\nContent-Type: text/plain\n\nsee the files\n";
    for (int i = 0; i < kParts; ++i)
        parts +=
            "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
            "filename=\"file" +
            std::to_string(i) +
            ".bin\"\n"
            "Content-Transfer-Encoding: base64\n\nAAECAwQ=\n";
    parts += "--b--\n";
    const std::string attached = message(
        "From: a@b.example\nSubject: files\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\n",
        parts);
    // Builds a setup adding one block rule; the lambda copies the pointers, which point to string
    // literals that outlive the run.
    auto rule = [](const char* property, uint8_t condition, const char* word) {
        return [=](CheckFixture& f) { f.addRule(f.rules, BlockRule, property, condition, word); };
    };
    const QString spam = kDefaultSpamFolderName;
    run({
        {"body word near the start",
         rule("9", CondContains, "jackpot"),
         plain,
         {true, kBlockRuleFilter, "jackpot", spam}},
        {"plain body word near the start",
         rule("23", CondContains, "jackpot"),
         plain,
         {true, kBlockRuleFilter, "jackpot", spam}},
        {"body word past the judged bytes",
         rule("9", CondContains, "lateword"),
         plain,
         {false, "", "", kInbox}},
        {"HTML body word near the start",
         rule("9", CondContains, "<b>jackpot</b>"),
         html,
         {true, kBlockRuleFilter, "<b>jackpot</b>", spam}},
        {"HTML body word past the judged bytes",
         rule("9", CondContains, "lateword"),
         html,
         {false, "", "", kInbox}},
        {"attachment count",
         rule("12", CondEquals, "3000"),
         attached,
         {true, kBlockRuleFilter, "3000", spam}},
        {"first attachment's name",
         rule("14", CondEquals, "file0.bin"),
         attached,
         {true, kBlockRuleFilter, "file0.bin", spam}},
        {"last attachment's name",
         rule("14", CondEquals, "file2999.bin"),
         attached,
         {true, kBlockRuleFilter, "file2999.bin", spam}},
        {"no attachment of that name",
         rule("14", CondEquals, "file3000.bin"),
         attached,
         {false, "", "", kInbox}},
    });
    // The object model lists every attachment, in order, by its name.
    auto item = deliver(attached);
    auto list = item->Attachments();
    ASSERT_EQ(list->Count(), kParts);
    // Attachments are numbered from 1 in the object model, so item i carries the name
    // file(i-1).bin.
    for (int i = 1; i <= kParts; ++i)
        ASSERT_EQ(list->Item(i)->FileName(), QStringLiteral("file%1.bin").arg(i - 1)) << i;
}

TEST_F(CheckMailTest, RuleFoldersByCodeAndEntryID) {
    // A folder under the Inbox; its EntryID serves as a rule's folder in the last two cases.
    auto custom = inbox->Folders()->Add("custom");
    const QString customId = custom->EntryID();
    run({
        {"4: the malicious-mail folder",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "8", CondContains, "hello", 0, "4"); },
         kKimMail,
         {true, kBlockRuleFilter, "hello", kVirusSpamFolderName}},
        {"2: the advertising folder",
         [](CheckFixture& f) { f.addRule(f.rules, BlockRule, "8", CondContains, "hello", 0, "2"); },
         kKimMail,
         {true, kBlockRuleFilter, "hello", kAdvSpamFolderName}},
        {"a text that names no folder: the default spam folder",
         [](CheckFixture& f) {
             // A folder text that is neither a known code nor a found EntryID falls back to the
             // default spam folder.
             f.addRule(f.rules, BlockRule, "8", CondContains, "hello", 0, "no such folder");
         },
         kKimMail,
         {true, kBlockRuleFilter, "hello", kDefaultSpamFolderName}},
        {"an EntryID: that folder, for spam",
         [customId](CheckFixture& f) {
             f.addRule(f.rules, BlockRule, "8", CondContains, "hello", 0, customId);
         },
         kKimMail,
         {true, kBlockRuleFilter, "hello", "custom"}},
        {"an EntryID: that folder, for a pass rule",
         [customId](CheckFixture& f) {
             // A pass rule with a folder moves the mail there even though it is not spam.
             f.addRule(f.rules, PassRule, "8", CondContains, "hello", 0, customId);
         },
         kKimMail,
         {false, kPassRuleFilter, "hello", "custom"}},
    });
    // Codes 1 and 3 map to their spam folders and an empty code maps to no folder; an EntryID
    // finds the folder it names.
    EXPECT_EQ(GetFolderByCode("1"), DefaultSpamFolder);
    EXPECT_EQ(GetFolderByCode("3"), AdultSpamFolder);
    EXPECT_EQ(GetFolderByCode(""), nullptr);
    EXPECT_EQ(GetFolderByCode(customId)->EntryID(), customId);
}

TEST_F(CheckMailTest, SpecialContentRules) {
    const std::string htmlWithAttachment = message(
        "From: a@b.example\nSubject: =?utf-8?B?7JWI64WV?=\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"B\"\n",
        "--B\nContent-Type: text/html\n\n<p>hi</p>\n--B\n"
        "Content-Type: application/octet-stream; name=\"a.bin\"\n"
        "Content-Disposition: attachment; filename=\"a.bin\"\n\nxyz\n--B--\n");
    const std::string htmlOnly = message(
        "From: a@b.example\nSubject: =?utf-8?B?7JWI64WV?=\nMIME-Version: 1.0\n"
        "Content-Type: text/html\n",
        "<p>hi</p>\n");
    run({
        {"the first rule wins",
         [](CheckFixture&) {
             // With both the HTML and the attachment rule on, the HTML comment is reported.
             Option_SFilter_Html = vb::True;
             Option_SFilter_FileExist = vb::True;
         },
         htmlWithAttachment,
         {true, kSpecialFilter, kHtmlMailComment, kDefaultSpamFolderName}},
        {"attachments",
         [](CheckFixture&) { Option_SFilter_FileExist = vb::True; },
         htmlWithAttachment,
         {true, kSpecialFilter, kAttachmentComment, kDefaultSpamFolderName}},
        {"an HTML body is content",
         [](CheckFixture&) { Option_SFilter_NoContent = vb::True; },
         htmlOnly,
         {false, "", "", kInbox}},
        {"no subject",
         [](CheckFixture&) {
             // With both rules on, the expected comment is the no-subject rule's.
             Option_SFilter_NoSubject = vb::True;
             Option_SFilter_NoKorean = vb::True;
         },
         message("From: a@b.example\n"),
         {true, kSpecialFilter, kNoSubjectComment, kDefaultSpamFolderName}},
        {"ASCII subject: the later rule's comment stands",
         [](CheckFixture&) {
             // Both rules apply to the ASCII subject, and the expected comment is the English-only
             // rule's.
             Option_SFilter_NoKorean = vb::True;
             Option_SFilter_English = vb::True;
         },
         kKimMail,
         {true, kSpecialFilter, kEnglishOnlyComment, kDefaultSpamFolderName}},
        {"block rules run before the special rules",
         [](CheckFixture& f) {
             Option_SFilter_English = vb::True;
             // A matching block rule decides before the special rule that also matches.
             f.addRule(f.rules, BlockRule, "8", CondContains, "hello", 0, "", "block first");
         },
         kKimMail,
         {true, kBlockRuleFilter, "block first", kDefaultSpamFolderName}},
    });
}

TEST_F(CheckMailTest, FilteringOffChangesNothingAndHitsAreCounted) {
    // With filtering off, the check returns false and leaves no mark: no result row, an empty
    // Mileage and no user properties on the item.
    Option_Filter_Use = vb::False;
    emails.AddEmailData("kim@example.com", SpammerEntry, 0);
    auto item = deliver(kKimMail);
    {
        PLMapiMessage reader;
        ASSERT_TRUE(reader.GetMailInfo(item));
        EXPECT_FALSE(CheckMail(reader, true));
    }
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(item->Mileage().isEmpty());
    EXPECT_EQ(item->UserProperties()->Count(), 0);

    Option_Filter_Use = vb::True;
    addRule(rules, BlockRule, "8", CondContains, "nothing");
    const int16_t second = addRule(rules, BlockRule, "8", CondContains, "hello");
    // Two mails from the spammer address with filtering back on; each is spam, decided by the
    // address entry.
    for (int i = 0; i < 2; ++i) {
        PLMapiMessage reader;
        ASSERT_TRUE(reader.GetMailInfo(deliver(kKimMail)));
        EXPECT_TRUE(CheckMail(reader, true));
    }
    // Positions the list on its first and only entry; Filter_Count reads that entry's hits, 2 from
    // the two checks, none from the mail checked while filtering was off.
    emails.MoveFirst();
    ASSERT_TRUE(emails.GetNextData());
    EXPECT_EQ(emails.Filter_Count(), 2);  // the spammer entry decided both
    // The matching rule counted no hit, because the spammer entry decided before the rule stage.
    rules.GetFilterByNumber(second);
    EXPECT_EQ(rules.Filter_Count(), 0);  // the rule stage never ran
}

}  // namespace

namespace {

// The check prepares each rule list once; every change to the list must be
// seen by the next check.
TEST_F(CheckMailTest, RuleListChangesAreSeenByTheNextCheck) {
    // Matches the lower-case subject, so the contains condition ignores case.
    const int16_t rule = addRule(rules, BlockRule, "8", CondContains, "HELLO");
    EXPECT_EQ(check(kKimMail).comment, "HELLO");
    // Changing the word by the rule's number must be seen by the next check; this call passes -1
    // as its last argument where the others pass 0.
    rules.EditFilterDataByNumber(rule, BlockRule, 0, "8", "other", CondContains, {}, {}, 0, 0, {},
                                 {}, vb::False, vb::True, vb::False, -1);
    EXPECT_FALSE(check(kKimMail).spam);
    rules.GetFilterByNumber(rule);
    // The same rule edited again, this time by the index found through its number.
    rules.EditFilterDataByIndex(rules.Filter_Index(), BlockRule, 0, "8", "hel", CondContains, {},
                                {}, 0, 0, {}, {}, vb::False, vb::True, vb::False, 0);
    EXPECT_EQ(check(kKimMail).comment, "hel");
    // After the only rule is deleted, nothing hits.
    rules.DelFilterDataByNumber(rule);
    EXPECT_FALSE(check(kKimMail).spam);
    // Code 9 hits "Hello." in the default body that message adds.
    addRule(rules, BlockRule, "9", CondContains, "HELLO.");
    EXPECT_EQ(check(kKimMail).comment, "HELLO.");
    rules.GetFilterByNumber(rule);
    // The check after this deletion expects no rule left that hits.
    rules.DelFilterDataByIndex(rules.Filter_Index() + 1);
    EXPECT_FALSE(check(kKimMail).spam);
}

}  // namespace

namespace {

// A verdict waiting in a batch while the event loop runs: the user may edit
// the lists meanwhile. Its hit counts on the entry that decided it when that
// entry is still there, and on nothing when it was deleted; a mail whose
// verdict waits is not judged a second time by a run nested in the event
// loop.
TEST_F(CheckMailTest, AWaitingVerdictCountsOnItsEntryAsItIsWhenApplied) {
    // Both rules match one of the two mails each; the first rule is deleted while its verdict
    // waits.
    const int16_t deleted = addRule(rules, BlockRule, "8", CondContains, "hello");
    const int16_t kept = addRule(rules, BlockRule, "8", CondContains, "again");
    const auto judge = [&](const std::shared_ptr<mailclient::model::Item>& item) {
        PLMapiMessage reader;
        ASSERT_TRUE(reader.GetMailInfo(item));
        EXPECT_TRUE(CheckMail(reader, true));
    };
    const auto first = deliver(message("From: Kim <kim@example.com>\nSubject: hello\n"));
    const auto second = deliver(message("From: Kim <kim@example.com>\nSubject: again\n"));
    {
        // While the batch is alive, verdicts wait: rows stays empty until its scope ends.
        VerdictBatch batch;
        judge(first);
        judge(second);
        rules.DelFilterDataByNumber(deleted);
        {
            // The nested batch ends here without writing a row, and the second mail, whose verdict
            // already waits, is not judged a second time.
            VerdictBatch nested;  // a run of the event loop
            PLMapiMessage reader;
            ASSERT_TRUE(reader.GetMailInfo(second));
            CheckMail(reader, true);
        }
        EXPECT_TRUE(rows.empty());
    }
    // Exactly one row per mail, written when the outer batch ended.
    EXPECT_EQ(rows.size(), 2u);
    rules.GetFilterByNumber(kept);
    // The kept rule counts its one hit; the deleted rule counts none, because its verdict was
    // applied after the deletion.
    EXPECT_EQ(rules.Filter_Count(), 1);
    rules.GetFilterByNumber(deleted);
    EXPECT_EQ(rules.Filter_Count(), 0);
    // Each applied verdict marks its mail's Mileage with "PL".
    EXPECT_EQ(first->Mileage(), QStringLiteral("PL"));
    EXPECT_EQ(second->Mileage(), QStringLiteral("PL"));
}

}  // namespace
