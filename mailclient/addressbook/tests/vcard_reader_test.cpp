/*
 * Checks parseVCards against single cards of each supported version and encoding, then against a
 * whole file. The parameterized suite runs each CardCase's text through parseVCards and compares
 * the one card it must yield with the expected UTF-8 display name, the addresses in ranked order
 * and the group flag. The `what` label is streamed into every failure so a failing case can be
 * told apart. The file-level test checks card order, stray text, a card cut off at the end, and
 * empty input.
 */
#include <gtest/gtest.h>

#include "mailclient/addressbook/vcard_reader.h"

namespace {

using wab::parseVCards;

// One case of the table: `text` is the raw vCard input, `name` and `emails` are the expected UTF-8
// results with `emails` in the order the reader must rank them, and `group` defaults to false so
// only the group cases set it.
struct CardCase {
    const char* what;
    std::string text;
    std::string name;
    std::vector<std::string> emails;
    bool group = false;
};

class OneCard : public testing::TestWithParam<CardCase> {};

TEST_P(OneCard, ReadsNameAddressesAndKind) {
    const CardCase& c = GetParam();
    auto cards = parseVCards(c.text);
    // ASSERT stops the case before cards[0] is read when there is no card or more than one, as
    // there would be if an embedded AGENT card were counted as a card of its own.
    ASSERT_EQ(cards.size(), 1u) << c.what;
    EXPECT_EQ(cards[0].displayName, c.name) << c.what;
    EXPECT_EQ(cards[0].emails, c.emails) << c.what;
    EXPECT_EQ(cards[0].isGroup, c.group) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, OneCard,
    testing::Values(
        CardCase{"3.0, folded name and address, CRLF",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:홍길\r\n "
                 "동\r\nEMAIL;TYPE=INTERNET:gildong.hong@exa\r\n"
                 "\tmple.co.kr\r\nEND:VCARD\r\n",
                 "홍길동",
                 {"gildong.hong@example.co.kr"}},
        CardCase{"3.0, the address marked pref comes first",
                 "BEGIN:VCARD\nVERSION:3.0\nFN:Kim\nEMAIL;TYPE=INTERNET:a@x.kr\n"
                 "EMAIL;TYPE=INTERNET,PREF:b@x.kr\nitem1.EMAIL;type=INTERNET;type=pref:c@x.kr\n"
                 "END:VCARD\n",
                 "Kim",
                 {"b@x.kr", "c@x.kr", "a@x.kr"}},
        CardCase{"4.0, PREF=n orders the addresses, mailto: dropped",
                 "BEGIN:VCARD\nVERSION:4.0\nFN:Lee\nEMAIL;PREF=2:two@x.kr\nEMAIL:none@x.kr\n"
                 "EMAIL;TYPE=work;PREF=1:mailto:one@x.kr\nEND:VCARD\n",
                 "Lee",
                 {"one@x.kr", "two@x.kr", "none@x.kr"}},
        CardCase{"2.1, quoted-printable EUC-KR name with a soft break",
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=EUC-KR;ENCODING=QUOTED-PRINTABLE:=C8=AB="
                 "B1=\r\n"
                 "=E6=B5=BF\r\nEMAIL;INTERNET;PREF:hong@x.kr\r\nEND:VCARD\r\n",
                 "홍길동",
                 {"hong@x.kr"}},
        CardCase{"2.1, bare QUOTED-PRINTABLE with UTF-8",
                 "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8;QUOTED-PRINTABLE:=EB=98=A0 "
                 "Kim\nEND:VCARD\n",
                 "똠 Kim",
                 {}},
        CardCase{"unlabelled CP949 bytes are read in the system code page",
                 "BEGIN:VCARD\nVERSION:2.1\nFN:\xC8\xAB\xB1\xE6\xB5\xBF\nEND:VCARD\n",
                 "홍길동",
                 {}},
        CardCase{"base64 name",
                 "BEGIN:VCARD\nVERSION:3.0\nFN;ENCODING=b;CHARSET=UTF-8:7ZmN6ri464+Z\nEND:VCARD\n",
                 "홍길동",
                 {}},
        CardCase{"no FN: a Korean N is family then given, without a space",
                 "BEGIN:VCARD\nVERSION:3.0\nN:홍;길동;;;\nEMAIL:h@x.kr\nEND:VCARD\n",
                 "홍길동",
                 {"h@x.kr"}},
        CardCase{"no FN: a Latin N is given then family; escapes resolved",
                 "BEGIN:VCARD\nVERSION:3.0\nN:Smith\\, Jr.;John;;;\nEND:VCARD\n",
                 "John Smith, Jr.",
                 {}},
        CardCase{"no name at all: the address stands for it",
                 "BEGIN:VCARD\nVERSION:3.0\nEMAIL:only@x.kr\nEND:VCARD\n",
                 "only@x.kr",
                 {"only@x.kr"}},
        CardCase{"4.0 group",
                 "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nFN:팀\nMEMBER:urn:uuid:1\nEND:VCARD\n",
                 "팀",
                 {},
                 true},
        CardCase{"3.0 group of a server address book",
                 "BEGIN:VCARD\nVERSION:3.0\nX-ADDRESSBOOKSERVER-KIND:group\nFN:Team\n"
                 "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1\nEND:VCARD\n",
                 "Team",
                 {},
                 true},
        CardCase{
            "quoted parameter holding ':' and ';', BOM, lower-case names",
            "\xEF\xBB\xBF"
            "begin:vcard\nversion:3.0\nfn:Park\nemail;x-label=\"a:b;c\":park@x.kr\nend:vcard\n",
            "Park",
            {"park@x.kr"}},
        CardCase{"an embedded card (AGENT) does not end the outer one",
                 "BEGIN:VCARD\nVERSION:2.1\nFN:Boss\nAGENT:\nBEGIN:VCARD\nFN:Helper\nEMAIL:h@x.kr\n"
                 "END:VCARD\nEMAIL:boss@x.kr\nEND:VCARD\n",
                 "Boss",
                 {"boss@x.kr"}}));

// The input has a stray line before the first card, a line without a colon inside it, blank lines
// between cards, and a last card that never reaches END:VCARD.
TEST(VCardFile, KeepsFileOrderAndSkipsNoise) {
    auto cards = parseVCards(
        "garbage before\n"
        "BEGIN:VCARD\nVERSION:3.0\nFN:A\nEMAIL:a@x.kr\nthis line has no colon\nEND:VCARD\n"
        "\n\n"
        "BEGIN:VCARD\nVERSION:4.0\nFN:B\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:4.0\nFN:C\nEMAIL:c@x.kr\n");  // cut off at the end
    // Three cards: neither the stray line nor the colon-less line opens or breaks a card, and the
    // unterminated third card is still returned.
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].displayName, "A");
    EXPECT_EQ(cards[1].displayName, "B");
    EXPECT_TRUE(cards[1].emails.empty());
    EXPECT_EQ(cards[2].emails, std::vector<std::string>{"c@x.kr"});
    // Neither empty text nor text without BEGIN:VCARD yields a card.
    EXPECT_TRUE(parseVCards("").empty());
    EXPECT_TRUE(parseVCards("not a vcard at all").empty());
}

}  // namespace
