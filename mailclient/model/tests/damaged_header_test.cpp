// Mails whose header block is damaged (cut short, lines that are no field, a
// NUL byte, no empty line before the body), changed and saved as the filter
// does with spam: through the model's save into the Maildir file.
#include "mailclient/model/attachments.h"
#include "mailclient/model/mail_item.h"
#include "mailclient/model/model_error.h"
#include "mailclient/model/store/maildir.h"
#include "model_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace mailclient::model;
using namespace mailclient::testing;
using namespace std::string_literals;

namespace {

std::filesystem::path fileOf(Application& app, const std::shared_ptr<Item>& item) {
    return app.session().profile().message(item->EntryID().toStdString()).path;
}

// Equal bytes; else where they part, shown briefly (a file may be large).
void expectSameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return;
    const auto at = std::size_t(
        std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()),
                      expected.begin())
            .first -
        actual.begin());
    const std::size_t from = at < 40 ? 0 : at - 40;
    ADD_FAILURE() << "sizes " << actual.size() << " and " << expected.size() << ", first "
                  << "difference at " << at << ":\n  written: " << actual.substr(from, 80)
                  << "\n  wanted:  " << expected.substr(from, 80);
}

}  // namespace

// A subject change (the filter's spam mark) of a mail with a damaged header
// is written as the mail's own bytes with the new Subject field in place of
// the old: the header ends with the empty line and every other byte stays,
// the large mail's body copied from its file, so the saved file reads as the
// same mail. GMime rewrote such a mail from what it had read: a header cut
// short lost its empty line, a field cut at a NUL byte ran into the next
// line (in a part, into the part's text), and lines that were no field were
// dropped, the body of a mail without the empty line among them. A
// well-formed mail is written as GMime writes it.
TEST_F(ModelTest, ASubjectChangeKeepsADamagedHeaderEndedAndEveryOtherByte) {
    const std::string from = "From: Kim <kim@example.com>\n";
    const std::string part =
        "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n";
    std::string large;
    while (large.size() < (std::size_t(5) << 20)) large += "a line of a large body\r\n";
    struct Case {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"a header cut short", from + "Subject: first\nContent-Type: multipa",
         from + "Subject: [SPAM] first\nContent-Type: multipa\n\n"},
        {"no empty line before the body", from + "Subject: first\nhello, the body\nline two\n",
         from + "Subject: [SPAM] first\nhello, the body\nline two\n\n"},
        {"a fold at the end of a header that never ends", from + "Subject: first\n  more",
         from + "Subject: [SPAM] first\n\n"},
        {"a NUL byte in a field", from + "Subject: first\nX-Note: a\0b\n\nbody\n"s,
         from + "Subject: [SPAM] first\nX-Note: a\0b\n\nbody\n"s},
        {"a part's field cut at a NUL byte",
         from + "Subject: first\n" + part + "X-Part: a\0b\n\npart text\n--b--\n"s,
         from + "Subject: [SPAM] first\n" + part + "X-Part: a\0b\n\npart text\n--b--\n"s},
        {"a name with a space, CR LF lines",
         "From: Kim <kim@example.com>\r\nSubject: first\r\n folded\r\nX Bad: 1\r\n\r\nbody\r\n",
         "From: Kim <kim@example.com>\r\nSubject: [SPAM] first\r\nX Bad: 1\r\n\r\nbody\r\n"},
        {"no subject and a line that is no field", from + "no field here\n\nbody\n",
         "Subject: [SPAM] first\n" + from + "no field here\n\nbody\n"},
        {"a large mail read from its file", from + "Subject: first\nX Bad: 1\n\n" + large,
         from + "Subject: [SPAM] first\nX Bad: 1\n\n" + large},
        {"a well-formed mail, as GMime writes it",
         "From: Kim <kim@example.com>\r\nSubject: first\r\n\r\nbody\r\n",
         from + "Subject: [SPAM] first\n\nbody\n"},
    };
    std::vector<std::pair<QString, QString>> saved;  // EntryID and body
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = deliver(inbox, c.before);
        const QString body = item->Body();
        item->setSubject("[SPAM] first");
        EXPECT_EQ(item->Subject(), "[SPAM] first");
        EXPECT_EQ(item->Size(), int32_t(c.after.size()));
        item->Save();
        expectSameBytes(store::maildir::readFile(fileOf(*app, item)), c.after);
        saved.emplace_back(item->EntryID(), body);
    }
    auto reopened = Application::create(temp.path() / "mail");
    for (std::size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto again = reopened->GetNamespace("MAPI")->GetItemFromID(saved[i].first);
        EXPECT_EQ(again->Subject(), "[SPAM] first");
        EXPECT_EQ(again->SenderEmailAddress(), "kim@example.com");
        EXPECT_EQ(again->Body(), saved[i].second);
    }
}

// Other changes of such a mail (the filter deletes a spam's content: its
// texts and attachments go, a note and a new subject come) are written by
// GMime only when that keeps every field of the header but those the change
// makes anew; else the save is refused and the file stays as it was, byte
// for byte. GMime ran the field cut at the NUL byte into the next, and
// dropped the field whose name holds a space and the lines that are no field.
TEST_F(ModelTest, ABodyChangeOfADamagedHeaderIsWrittenWholeOrNotAtAll) {
    const std::string from = "From: Kim <kim@example.com>\nSubject: first\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* kept;  // a field line the saved file keeps; none when refused
    } cases[] = {
        {"a NUL byte in a field", from + "X-Note: a\0b\nMIME-Version: 1.0\n\nbody\n"s, nullptr},
        {"a name with a space", from + "X Bad: 1\n\nbody\n", nullptr},
        {"a name of 8-bit bytes", from + "X-\xc7\xd1: 1\n\nbody\n", "X-\xc7\xd1: 1\n"},
        {"no empty line before the body", from + "hello, the body\n", nullptr},
        {"a header cut short in its subject",
         "X-Mailer: m\nFrom: Kim <kim@example.com>\nSubject: fir", "X-Mailer: m\n"},
        {"a header cut short in its Content-Type", "X-Mailer: m\n" + from + "Content-Type: multipa",
         "X-Mailer: m\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = deliver(inbox, c.bytes);
        const auto path = fileOf(*app, item);
        item->setBody("");
        item->setHTMLBody("");
        item->setSubject("스팸메일 삭제 처리 옵션에 의해서 삭제되었습니다.");
        for (int i = item->Attachments()->Count(); i >= 1; --i)
            item->Attachments()->Item(i)->Delete();
        item->setBody("원래제목 : first");
        const auto copy = temp.path() / "SpamMail.msg";
        if (!c.kept) {
            EXPECT_EQ(item->Size(), int32_t(c.bytes.size()));
            try {
                item->Save();
                ADD_FAILURE() << "saved";
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.number(), kOperationFailed);
                EXPECT_EQ(e.description(),
                          "머리글이 손상된 메일이라 바꾼 내용을 저장할 수 없습니다.");
            }
            EXPECT_EQ(errorNumber([&] { item->SaveAs(QString::fromStdString(copy), olMSG); }),
                      kOperationFailed);
            EXPECT_FALSE(std::filesystem::exists(copy));
            EXPECT_EQ(store::maildir::readFile(path), c.bytes);
            continue;
        }
        item->Save();
        EXPECT_NE(store::maildir::readFile(path).find(c.kept), std::string::npos);
        auto again = Application::create(temp.path() / "mail")
                         ->GetNamespace("MAPI")
                         ->GetItemFromID(item->EntryID());
        EXPECT_EQ(again->Subject(), "스팸메일 삭제 처리 옵션에 의해서 삭제되었습니다.");
        EXPECT_EQ(again->Body(), "원래제목 : first");
        EXPECT_EQ(again->SenderEmailAddress(), "kim@example.com");
    }
}
