/*
 * Exercises the library's exported C calls: which profile log-on picks, string texts by id with
 * their sizes and cuts, recipient walks per type, handle lifetime, EntryID checks, files of odd
 * shape, contact cards, and the exported symbol set. Each test builds a TempProfile, which points
 * the library at a fresh profile and logs it on; mails are added through the store and opened by
 * EntryID. GetMailMessage gives a positive handle or -1, and strings are read with mailString,
 * which pairs GetMailStringSize with GetMailStringData. Handles stay valid until ReleaseMessage or
 * OutlookLogoff.
 */
#include "mapi_fixture.h"

#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/vcard.h"
#include "pelorin_mapi.h"
#include "platform/core/codepage.h"
#include "platform/core/registry.h"
#include "platform/testing/memory_cap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

using namespace mailclient::mapi::testing;

// Its lines end in bare LF and the Received field is folded with a tab, so the tests can check
// that the library hands them back with CR LF. Names come as encoded words in several charsets,
// plus one quoted name that holds a comma.
const std::string kKoreanMail =
    "Received: from relay.example.kr (relay.example.kr [10.0.0.1])\n"
    "\tby mx.example.com; Tue, 3 Mar 2026 10:00:00 +0900\n"
    "Received: FROM inside.example.kr by relay.example.kr; Tue, 3 Mar 2026 09:59:59 +0900\n"
    "From: =?ks_c_5601-1987?B?jGO55rCix88=?= <ddom@example.co.kr>\n"
    "Reply-To: =?utf-8?B?7J207JiB7Z2sIOqzvOyepQ==?= <reply@example.co.kr>, back@example.com\n"
    "To: =?euc-kr?B?udq5zrz2?= <park@example.com>, plain@example.com\n"
    "Cc: \"Kim, C.\" <kim@example.org>, =?UTF-8?Q?=EC=9D=B4=EC=98=81=ED=9D=AC?= "
    "<lee@example.org>\n"
    "Bcc: hidden@example.net\n"
    "Subject: test\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=ks_c_5601-1987\n"
    "\n"
    "body\n";

// The profile is chosen at each OutlookLogon: the environment variable first, then the HKCU
// registry value, then the home's default profile.
TEST(MapiLogon, ProfileComesFromEnvironmentRegistryOrHome) {
    TempProfile temp;
    // A directory that is not there: log-on fails and no message opens.
    setenv("PELORIN_MAIL_PROFILE", (temp.dir() / "missing").c_str(), 1);
    // TempProfile has already logged on, so it logs off first to make the next log-on read the
    // changed environment.
    OutlookLogoff();
    // A failed log-on returns 0; the successful ones below return -1.
    EXPECT_EQ(OutlookLogon(), 0);
    std::string id = temp.addMail(kKoreanMail);
    EXPECT_EQ(GetMailMessage(id.c_str()), -1);
    // Not logged on: the store list cannot be opened at all (-1), which differs from an empty list
    // (0).
    EXPECT_EQ(OpenMsgStoreList(), -1);

    // The registry names it when the environment doesn't.
    unsetenv("PELORIN_MAIL_PROFILE");
    // The same key and value as kProfileKey and kProfileValue. TempProfile has set PELORIN_HOME to
    // its own temporary home, so this write stays out of the user's registry.
    ASSERT_TRUE(platform::registry::writeString(platform::HKEY_CURRENT_USER,
                                                "Software\\Pelorin\\MailClient", "Profile",
                                                temp.dir().string()));
    EXPECT_EQ(OutlookLogon(), -1);
    // The temporary profile holds exactly one store.
    EXPECT_EQ(OpenMsgStoreList(), 1);
    int32_t handle = GetMailMessage(id.c_str());
    EXPECT_GT(handle, 0);
    ReleaseMessage(handle);
    OutlookLogoff();

    // Without both, the home's default profile (empty here) is opened.
    platform::registry::deleteValue(platform::HKEY_CURRENT_USER, "Software\\Pelorin\\MailClient",
                                    "Profile");
    // The home's default profile exists but is empty, so log-on succeeds while the EntryID no
    // longer resolves and the store list is empty rather than failing.
    EXPECT_EQ(OutlookLogon(), -1);
    EXPECT_EQ(GetMailMessage(id.c_str()), -1);
    EXPECT_EQ(OpenMsgStoreList(), 0);
    OutlookLogoff();
}

TEST(MapiMessage, TextsAreInTheSystemCodePage) {
    TempProfile temp;
    std::string id = temp.addMail(kKoreanMail);
    int32_t handle = GetMailMessage(id.c_str());
    ASSERT_GT(handle, 0);
    // The encoded-word display name comes back decoded and converted to code page 949.
    EXPECT_EQ(mailString(handle, PELORIN_MAPI_SENDER_NAME), cp("똠방각하"));
    EXPECT_EQ(mailString(handle, PELORIN_MAPI_SENDER_EMAIL), "ddom@example.co.kr");
    // Only the addresses are listed, joined by "; ", and the display names are dropped.
    EXPECT_EQ(mailString(handle, PELORIN_MAPI_REPLY_TO), "reply@example.co.kr; back@example.com");
    // The size counts the terminating zero.
    EXPECT_EQ(GetMailStringSize(handle, PELORIN_MAPI_SENDER_EMAIL), 19);

    auto headers = mailString(handle, PELORIN_MAPI_TRANSPORT_HEADERS);
    ASSERT_TRUE(headers);
    // rfind with a start of 0 is a prefix check. The headers begin with the file's first field,
    // and the fold's tab is kept.
    EXPECT_EQ(headers->rfind("Received: from relay.example.kr (relay.example.kr [10.0.0.1])\r\n"
                             "\tby mx.example.com; Tue, 3 Mar 2026 10:00:00 +0900\r\n"
                             "Received: FROM inside.example.kr",
                             0),
              0u);
    // Bcc stays in the transport headers, and the fields keep their file order.
    EXPECT_NE(headers->find("\r\nBcc: hidden@example.net\r\nSubject: test"), std::string::npos);
    // Content fields are transport headers too (a parser files them apart).
    EXPECT_NE(headers->find("\r\nContent-Type: text/plain; charset=ks_c_5601-1987"),
              std::string::npos);
    // The empty line that ends the header block is not included, there is no trailing line break,
    // and every LF is preceded by a CR.
    EXPECT_EQ(headers->find("\n\n"), std::string::npos);
    EXPECT_NE(headers->back(), '\n');
    for (std::size_t i = 0; i < headers->size(); ++i)
        if ((*headers)[i] == '\n') ASSERT_EQ((*headers)[i - 1], '\r') << "bare LF at " << i;

    // Texts a mail doesn't have.
    for (int32_t id : {0, 3, 5, 8, 10, 11, 12})
        EXPECT_EQ(GetMailStringSize(handle, id), -1) << "string id " << id;
    EXPECT_EQ(ReleaseMessage(handle), 1);
}

TEST(MapiMessage, RecipientsByType) {
    TempProfile temp;
    int32_t handle = GetMailMessage(temp.addMail(kKoreanMail).c_str());
    ASSERT_GT(handle, 0);
    // OpenRecipients returns 1 for a mail. The counts are preset to -1 so that any field left
    // unwritten fails the checks.
    ASSERT_EQ(OpenRecipients(handle), 1);
    RecipientCount counts{-1, -1, -1};
    ASSERT_EQ(GetRecipientsCount(handle, &counts), 1);
    EXPECT_EQ(counts.tocount, 2);
    EXPECT_EQ(counts.cccount, 2);
    EXPECT_EQ(counts.bcccount, 1);

    auto to = walkRecipients(handle, MAPI_TO);
    ASSERT_EQ(to.size(), 2u);
    EXPECT_EQ(to[0].email, "park@example.com");
    EXPECT_EQ(to[0].name, cp("박민수"));
    EXPECT_EQ(to[1].email, "plain@example.com");
    // A recipient without a display name is named by its address.
    EXPECT_EQ(to[1].name, "plain@example.com");  // no display name: named by its address
    auto cc = walkRecipients(handle, MAPI_CC);
    ASSERT_EQ(cc.size(), 2u);
    // The comma inside quotes does not split the mailbox, so Cc still holds two recipients.
    EXPECT_EQ(cc[0].name, "Kim, C.");
    EXPECT_EQ(cc[1].name, cp("이영희"));
    EXPECT_EQ(cc[1].email, "lee@example.org");
    auto bcc = walkRecipients(handle, MAPI_BCC);
    ASSERT_EQ(bcc.size(), 1u);
    EXPECT_EQ(bcc[0].email, "hidden@example.net");

    // Each type walks on its own; a finished walk stays finished until rewound;
    // the reported sizes are the text lengths.
    GotoFirstRecipients(handle);
    char email[100], name[50];
    // The sizes are in-out: the buffer size goes in and the copied text length, without the zero,
    // comes out. For that reason they are reset before each call.
    int32_t es = 100, ns = 50;
    ASSERT_EQ(GetNextRecipient(handle, MAPI_CC, email, &es, name, &ns), 1);
    EXPECT_EQ(es, int32_t(std::strlen("kim@example.org")));
    EXPECT_EQ(ns, int32_t(std::strlen("Kim, C.")));
    es = 100, ns = 50;
    ASSERT_EQ(GetNextRecipient(handle, MAPI_TO, email, &es, name, &ns), 1);
    EXPECT_STREQ(email, "park@example.com");
    es = 100, ns = 50;
    EXPECT_EQ(GetNextRecipient(handle, MAPI_BCC, email, &es, name, &ns), 1);
    es = 100, ns = 50;
    // After the single Bcc entry the walk returns 0, and it keeps returning 0 until it is rewound.
    EXPECT_EQ(GetNextRecipient(handle, MAPI_BCC, email, &es, name, &ns), 0);
    EXPECT_EQ(GetNextRecipient(handle, MAPI_BCC, email, &es, name, &ns), 0);
    // Type values outside To, Cc and Bcc never yield a recipient.
    for (int32_t type : {0, 4, -1})
        EXPECT_EQ(GetNextRecipient(handle, type, email, &es, name, &ns), 0);
    ReleaseMessage(handle);

    // A mail without any recipient.
    handle = GetMailMessage(temp.addMail("From: a@b.c\nSubject: none\n\nx\n").c_str());
    ASSERT_EQ(GetRecipientsCount(handle, &counts), 1);
    EXPECT_EQ(counts.tocount + counts.cccount + counts.bcccount, 0);
    EXPECT_TRUE(walkRecipients(handle, MAPI_TO).empty());
    // With no Reply-To field the text exists and is empty; it is not reported as missing (-1).
    EXPECT_EQ(mailString(handle, PELORIN_MAPI_REPLY_TO), "");
    ReleaseMessage(handle);
}

TEST(MapiMessage, LongTextsAreCutAtCharacterBoundaries) {
    TempProfile temp;
    // 132 bytes, more than the 100 bytes the email buffer is given.
    const std::string longAddress = std::string(120, 'a') + "@example.com";
    // 26 Korean syllables: 52 bytes in code page 949, more than the name buffer.
    const std::string longName = "가나다라마바사아자차카타파하가나다라마바사아자차카타";
    std::string mail = "From: x@example.com\nTo: =?UTF-8?B?";
    std::string encoded;
    {
        // Q-encoding is enough for a fixture: every byte as =XX.
        for (unsigned char c : longName) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "=%02X", c);
            encoded += hex;
        }
    }
    mail = "From: x@example.com\nTo: =?UTF-8?Q?" + encoded + "?= <" + longAddress +
           ">\nSubject: long\n\nx\n";
    int32_t handle = GetMailMessage(temp.addMail(mail).c_str());
    ASSERT_GT(handle, 0);

    // The arrays are larger than the sizes passed in and filled with '#', so any write past the
    // given size shows up.
    char email[120];
    char name[60];
    std::memset(email, '#', sizeof email);
    std::memset(name, '#', sizeof name);
    int32_t es = 100, ns = 50;
    GotoFirstRecipients(handle);
    ASSERT_EQ(GetNextRecipient(handle, MAPI_TO, email, &es, name, &ns), 1);
    // 99 bytes plus the zero fill the 100 given.
    EXPECT_EQ(std::string(email), longAddress.substr(0, 99));
    EXPECT_EQ(es, 99);
    // 49 bytes are free for text, but a 25th syllable would end at byte 50, so the name stops at
    // 24 syllables (48 bytes).
    EXPECT_EQ(std::string(name), cp(longName).substr(0, 48));  // 24 whole syllables
    EXPECT_EQ(ns, 48);
    EXPECT_EQ(email[100], '#');  // nothing past the given size
    EXPECT_EQ(name[50], '#');

    // A string cut by a small buffer: whole characters and a zero, never more
    // than the size; "똠" and "방" are two bytes each.
    int32_t sender = GetMailMessage(temp.addMail(kKoreanMail).c_str());
    const std::string full = cp("똠방각하");
    struct Case {
        int32_t size;
        int32_t copied;
    } cases[] = {{1, 0}, {2, 0}, {3, 2}, {4, 2}, {5, 4}, {9, 8}, {100, 8}};
    for (const Case& c : cases) {
        char buffer[128];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(GetMailStringData(sender, PELORIN_MAPI_SENDER_NAME, buffer, c.size), c.copied)
            << "size " << c.size;
        EXPECT_EQ(std::string(buffer), full.substr(0, std::size_t(c.copied)));
        // The byte at the given size is never written.
        EXPECT_EQ(buffer[c.size], '#') << "size " << c.size;
    }
    char untouched[4] = {'#', '#', '#', '#'};
    // A size of 0 or a null buffer fails with -1 and leaves the buffer untouched.
    EXPECT_EQ(GetMailStringData(sender, PELORIN_MAPI_SENDER_NAME, untouched, 0), -1);
    EXPECT_EQ(untouched[0], '#');
    EXPECT_EQ(GetMailStringData(sender, PELORIN_MAPI_SENDER_NAME, nullptr, 10), -1);
    ReleaseMessage(sender);
    ReleaseMessage(handle);
}

TEST(MapiMessage, BadEntryIdsDoNotOpen) {
    TempProfile temp;
    std::string id = temp.addMail(kKoreanMail);
    std::string gone = temp.addMail(kKoreanMail);
    // The store still lists the entry, but its file is gone, so opening it must fail.
    std::filesystem::remove(temp.profile().message(gone).path);  // deleted by another program
    std::string lower = id;
    // A lowercase copy of a valid id: the test expects EntryIDs to match case exactly.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The cases are empty, non-hex, lowercased, one digit too long, 97 characters, a hex id of no
    // message, a folder's id, and a message whose file was deleted.
    const std::string cases[] = {"",
                                 "not hex",
                                 lower,
                                 id + "0",
                                 std::string(97, 'A'),
                                 "00000000DEADBEEF",
                                 temp.folderId(mailclient::store::kInboxName),
                                 gone};
    for (const std::string& entryId : cases)
        EXPECT_EQ(GetMailMessage(entryId.c_str()), -1) << "EntryID \"" << entryId << "\"";
    EXPECT_EQ(GetMailMessage(nullptr), -1);
    // The valid id still opens after all the failures.
    EXPECT_GT(GetMailMessage(id.c_str()), 0);
}

TEST(MapiMessage, StaleHandlesFailWithoutTouchingBuffers) {
    TempProfile temp;
    std::string id = temp.addMail(kKoreanMail);
    int32_t released = GetMailMessage(id.c_str());
    ASSERT_EQ(ReleaseMessage(released), 1);
    // A second release returns 0.
    EXPECT_EQ(ReleaseMessage(released), 0);  // a second release frees nothing
    int32_t open = GetMailMessage(id.c_str());
    ASSERT_GT(open, 0);
    EXPECT_NE(open, released);  // handle numbers are not reused

    // Opened before the log-off, this handle is freed by it together with the handle held in open.
    int32_t loggedOff = GetMailMessage(id.c_str());
    OutlookLogoff();  // frees what is still open
    OutlookLogon();

    // The cases are never-issued numbers, a released handle, and handles freed by the log-off.
    // Every call must fail and leave all outputs as they were given.
    for (int32_t handle : {0, -1, released, loggedOff, open, 123456}) {
        SCOPED_TRACE(handle);
        char buffer[8] = "#######";
        char name[8] = "#######";
        int32_t es = 8, ns = 8;
        RecipientCount counts{7, 7, 7};
        EXPECT_EQ(GetMailStringSize(handle, PELORIN_MAPI_SENDER_NAME), -1);
        EXPECT_EQ(GetMailStringData(handle, PELORIN_MAPI_SENDER_NAME, buffer, 8), -1);
        EXPECT_EQ(OpenRecipients(handle), 0);
        EXPECT_EQ(GetRecipientsCount(handle, &counts), 0);
        EXPECT_EQ(GotoFirstRecipients(handle), 0);
        EXPECT_EQ(GetNextRecipient(handle, MAPI_TO, buffer, &es, name, &ns), 0);
        EXPECT_EQ(ReleaseMessage(handle), 0);
        EXPECT_STREQ(buffer, "#######");
        EXPECT_STREQ(name, "#######");
        EXPECT_EQ(es, 8);
        EXPECT_EQ(counts.tocount, 7);
    }
    // After a new log-on the same EntryID opens again.
    int32_t again = GetMailMessage(id.c_str());
    EXPECT_GT(again, 0);
    EXPECT_EQ(mailString(again, PELORIN_MAPI_SENDER_EMAIL), "ddom@example.co.kr");
}

// The library reads only the header block of a mail; whatever the file's
// shape, the texts must be those of the whole message.
TEST(MapiMessage, TextsAreThoseOfTheWholeFileWhateverItsShape) {
    TempProfile temp;
    // A contact card followed by an empty line and a further line, stored in the inbox.
    const std::string vcard =
        mailclient::store::writeVCard({"Hong", {"hong@example.com"}}) + "\r\n\r\nNOTE:x\r\n";
    const std::string big = std::string("From: Big <big@example.com>\nTo: a@example.com\n") +
                            "Content-Type: text/plain\n\n" + std::string(100000, 'x') + "\n";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header and body", kKoreanMail},
        {"CR LF lines", "From: A <a@example.com>\r\nTo: b@example.com\r\n\r\nbody\r\n"},
        {"header only, no empty line", "From: A <a@example.com>\nCc: c@example.com\n"},
        {"header reaching past the first read", "X-Long: " + std::string(20000, 'y') + "\n" + big},
        {"empty line first", "\nFrom: A <a@example.com>\n\nbody\n"},
        {"body only", "just text\n\nmore\n"},
        {"vCard with an empty line in a mail folder", vcard},
    };
    for (const Case& c : cases) {
        const std::string id = temp.addMail(c.bytes);
        const int32_t handle = GetMailMessage(id.c_str());
        // Even in a mail folder, the card opens as a contact and its address comes back.
        if (c.bytes == vcard) {
            ASSERT_GT(handle, 0) << c.what;
            EXPECT_EQ(mailString(handle, PELORIN_MAPI_CONTACT_EMAIL1), "hong@example.com");
            ReleaseMessage(handle);
            continue;
        }
        std::optional<mailclient::store::MimeMessage> parsed;
        // A parse that throws leaves the optional empty. The test then expects the library to open
        // nothing.
        try {
            parsed.emplace(mailclient::store::MimeMessage::parse(c.bytes));
        } catch (const std::exception&) {
        }
        if (!parsed) {  // no message in it: the library opens none either
            EXPECT_EQ(handle, -1) << c.what;
            continue;
        }
        const mailclient::store::MimeMessage& whole = *parsed;
        ASSERT_GT(handle, 0) << c.what;
        EXPECT_EQ(mailString(handle, PELORIN_MAPI_SENDER_EMAIL), cp(whole.sender().address))
            << c.what;
        // Every case is ASCII, so the store's header block compares directly after conversion.
        EXPECT_EQ(mailString(handle, PELORIN_MAPI_TRANSPORT_HEADERS), cp(whole.headerBlock()))
            << c.what;  // all cases are ASCII
        RecipientCount counts{-1, -1, -1};
        ASSERT_EQ(GetRecipientsCount(handle, &counts), 1) << c.what;
        int32_t to = 0, cc = 0, bcc = 0;
        // The type tally leaves no type out: anything that is neither To nor Cc is counted as Bcc.
        for (const auto& r : whole.recipients())
            (r.type == mailclient::store::RecipientType::To   ? to
             : r.type == mailclient::store::RecipientType::Cc ? cc
                                                              : bcc) += 1;
        EXPECT_EQ(counts.tocount, to) << c.what;
        EXPECT_EQ(counts.cccount, cc) << c.what;
        EXPECT_EQ(counts.bcccount, bcc) << c.what;
        EXPECT_EQ(ReleaseMessage(handle), 1);
    }
}

// A file that doesn't start with a header block is read no further than its
// texts need: a mail that starts with an empty line, and a contact card in a
// mail folder (with an empty line) and in the contacts, each followed by
// gigabytes (a sparse file), open as their first bytes read. The cap makes a
// whole read fail here instead of exhausting the machine.
TEST(MapiMessage, AFileThatIsNoHeaderBlockIsReadOnlyAsFarAsItsTextsNeed) {
    TempProfile temp;
    const std::string card =
        mailclient::store::writeVCard({"Hong", {"hong@example.com"}}) + "\r\n\r\nNOTE:x\r\n";
    struct Case {
        const char* what;
        std::string start;
        bool inContacts, contact;
    } cases[] = {
        {"empty line first", "\nFrom: A <a@example.com>\n\nbody\n", false, false},
        {"a contact card in a mail folder", card, false, true},
        {"a contact card", card, true, true},
    };
    // 256 MiB (1 << 28 bytes), far below the 8 GiB files made below.
    testsupport::MemoryCap cap(std::size_t(256) << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = temp.addMail(c.start, c.inContacts ? mailclient::store::kContactsName
                                                                  : mailclient::store::kInboxName);
        // Extends the file to 8 GiB (8 << 30 bytes) after its written start.
        std::filesystem::resize_file(temp.profile().message(id).path, std::uintmax_t(8) << 30);
        const int32_t handle = GetMailMessage(id.c_str());
        ASSERT_GT(handle, 0);
        if (c.contact) {
            EXPECT_EQ(mailString(handle, PELORIN_MAPI_CONTACT_EMAIL1), "hong@example.com");
        } else {
            // The expectations come from the written start alone, which is all the library may
            // read.
            const auto start = mailclient::store::MimeMessage::parse(c.start);
            EXPECT_EQ(mailString(handle, PELORIN_MAPI_SENDER_EMAIL), start.sender().address);
            EXPECT_EQ(mailString(handle, PELORIN_MAPI_TRANSPORT_HEADERS), start.headerBlock());
        }
        EXPECT_EQ(ReleaseMessage(handle), 1);
    }
}

TEST(MapiContact, ThreeAddresses) {
    TempProfile temp;
    // Two addresses, and the second has a Korean local part.
    mailclient::store::Contact card{"홍길동", {"hong@example.com", "길동@example.kr"}};
    std::string id =
        temp.addMail(mailclient::store::writeVCard(card), mailclient::store::kContactsName);
    int32_t handle = GetMailMessage(id.c_str());
    ASSERT_GT(handle, 0);
    EXPECT_EQ(mailString(handle, PELORIN_MAPI_CONTACT_EMAIL1), "hong@example.com");
    EXPECT_EQ(mailString(handle, PELORIN_MAPI_CONTACT_EMAIL2), cp("길동@example.kr"));
    // The third address exists and is empty rather than missing.
    EXPECT_EQ(mailString(handle, PELORIN_MAPI_CONTACT_EMAIL3), "");
    // Mail texts are missing on a contact, and its recipient calls fail with 0.
    EXPECT_EQ(GetMailStringSize(handle, PELORIN_MAPI_SENDER_NAME), -1);
    EXPECT_EQ(OpenRecipients(handle), 0);
    RecipientCount counts{-1, -1, -1};
    EXPECT_EQ(GetRecipientsCount(handle, &counts), 0);
    EXPECT_EQ(ReleaseMessage(handle), 1);
}

// The folder's type decides how an item opens. Another program may change it
// between two opens of the same item; the second open follows the change.
TEST(MapiContact, AnItemOpensAsItsFolderIsTypedAtEachOpen) {
    TempProfile temp;
    const std::string folder = temp.folderId(mailclient::store::kContactsName);
    const std::string id = temp.addMail(kKoreanMail, mailclient::store::kContactsName);
    // Opens the item, treats OpenRecipients returning 1 as "opened as a mail", checks the sender
    // in that case, and releases the handle.
    auto opensAsMail = [&] {
        int32_t handle = GetMailMessage(id.c_str());
        EXPECT_GT(handle, 0);
        const bool mail = OpenRecipients(handle) == 1;
        if (mail) EXPECT_EQ(mailString(handle, PELORIN_MAPI_SENDER_EMAIL), "ddom@example.co.kr");
        EXPECT_EQ(ReleaseMessage(handle), 1);
        return mail;
    };
    EXPECT_FALSE(opensAsMail());
    // A second open under the same type gives the same answer. The folder type is then changed
    // under the library and re-read at the next open.
    EXPECT_FALSE(opensAsMail());
    temp.profile().setFolderItemType(folder, mailclient::store::kMailItems);
    EXPECT_TRUE(opensAsMail());
    temp.profile().setFolderItemType(folder, mailclient::store::kContactItems);
    EXPECT_FALSE(opensAsMail());
}

TEST(MapiLibrary, ExportsExactlyThePublishedNames) {
    // nm lists the dynamic symbols that the library defines.
    std::string command = std::string("nm -D --defined-only ") + PELORIN_MAPI_LIBRARY;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        auto space = text.rfind(' ');
        // The name is the last space-separated field of each line. The line break and any version
        // suffix from '@' on are stripped.
        std::string name = text.substr(space + 1);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (auto at = name.find('@'); at != std::string::npos) name.resize(at);
        names.insert(name);
    }
    // A nonzero status means nm itself failed.
    ASSERT_EQ(pclose(pipe), 0);
    const std::set<std::string> expected = {
        "OutlookLogon",       "OutlookLogoff",       "OpenMsgStoreList", "GetMailMessage",
        "GetMailStringSize",  "GetMailStringData",   "ReleaseMessage",   "OpenRecipients",
        "GetRecipientsCount", "GotoFirstRecipients", "GetNextRecipient"};
    std::set<std::string> functions;
    // Version nodes (names holding "VERS") and names starting with an underscore are dropped. The
    // rest must equal the published set exactly, with none missing and none extra.
    for (const std::string& n : names)
        if (!n.empty() && n.find("VERS") == std::string::npos && n.rfind("_", 0) != 0)
            functions.insert(n);
    EXPECT_EQ(functions, expected);
}

}  // namespace
