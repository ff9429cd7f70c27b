// Applying a verdict to real messages: marks, moves, the processing options
// and the undo of hidden images; rewritten mail stays valid MIME.
#include "engine_profile.h"

#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/judged_body.h"
#include "PelorinOutlook/engine/mail_marks.h"
#include "PelorinOutlook/engine/verdict_batch.h"
#include "mailclient/model/attachments.h"
#include "mailclient/model/user_properties.h"
#include "platform/testing/big_mail_file.h"
#include "platform/testing/memory_cap.h"

namespace enginetest {
namespace {

using namespace engine;

// The message reader as the verdict sees it.
struct TestReader : VerdictReader {
    ItemPtr item;
    ItemPtr Item() override { return item; }
    QString FromName() override { return QStringLiteral("Kim"); }
    QString FromEmail() override { return QStringLiteral("kim@example.com"); }
};

const std::string kHtmlWithAttachments =
    "From: Kim <kim@example.com>\n"
    "To: lee@example.org\n"
    "Subject: =?UTF-8?B?6rSR6rOgIOuplOydvA==?=\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"OUTER\"\n"
    "\n"
    "--OUTER\n"
    "Content-Type: multipart/alternative; boundary=\"INNER\"\n"
    "\n"
    "--INNER\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "\n"
    "plain text\n"
    "--INNER\n"
    "Content-Type: text/html; charset=utf-8\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "<html><body><img src=3D\"http://x.example/a.jpg\"><img src=3D\"b.gif\">\n"
    "<img src=3D\"C.JPG\">..jpg =EA=B4=91=EA=B3=A0</body></html>\n"
    "--INNER--\n"
    "--OUTER\n"
    "Content-Type: application/octet-stream; name=\"one.bin\"\n"
    "Content-Disposition: attachment; filename=\"one.bin\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "AAECAwQFBgcICQ==\n"
    "--OUTER\n"
    "Content-Type: text/plain; name=\"two.txt\"\n"
    "Content-Disposition: attachment; filename=\"two.txt\"\n"
    "\n"
    "second attachment\n"
    "--OUTER--\n";

// Parses the file with Python's email package (modern policy), reads every
// part's content, and prints the structure; fails on any defect.
const char* kParseScript = R"(
import sys, email
from email import policy
with open(sys.argv[1], 'rb') as f:
    msg = email.message_from_binary_file(f, policy=policy.default)
bad = list(msg.defects)
for part in msg.walk():
    bad += part.defects
    if not part.is_multipart():
        part.get_content()
if bad:
    print('defects', bad); sys.exit(1)
print(msg['subject'], '|', ','.join(p.get_content_type() for p in msg.walk()))
)";

std::string parseWithPython(const fs::path& file) {
    std::string output;
    const int rc = runPython(kParseScript, file.string(), &output);
    EXPECT_EQ(rc, 0) << output;
    return output;
}

FolderPtr parentOf(const ItemPtr& item) {
    return std::dynamic_pointer_cast<MAPIFolder>(item->Parent());
}

QVariant property(const ItemPtr& item, const char* name) {
    auto p = item->UserProperties()->Find(QString::fromLatin1(name));
    return p ? p->Value() : QVariant();
}

class ApplyVerdictTest : public EngineProfile {
protected:
    void SetUp() override {
        EngineProfile::SetUp();
        InitSpamFolders();
        Counters() = {};
        RecordedFilterResults().clear();
        SetFilterResultSink(nullptr);
    }

    CheckResult spamResult(int32_t process = 0, const QString& comment = QStringLiteral("규칙")) {
        CheckResult r = NewCheckResult();
        r.matched = vb::True;
        r.verdict = VerdictSpam;
        r.process = process;
        r.comment = comment;
        r.filterName = QStringLiteral("개인차단규칙");
        return r;
    }

    ItemPtr apply(const ItemPtr& item, CheckResult result) {
        TestReader reader;
        reader.item = item;
        ApplyFilterResult(reader, result);
        EXPECT_FALSE(result.targetFolder);  // released
        return reader.item;
    }
};

TEST_F(ApplyVerdictTest, NormalMailStaysAndIsMarkedAndListed) {
    const ItemPtr item = deliver(InboxFolder, simpleMessage("hello"));
    apply(item, NewCheckResult());
    EXPECT_EQ(std::dynamic_pointer_cast<MAPIFolder>(item->Parent())->EntryID(),
              InboxFolder->EntryID());
    EXPECT_EQ(item->Mileage(), QStringLiteral("PL"));
    EXPECT_EQ(property(item, kFilterProperty), QVariant(QString()));
    EXPECT_EQ(property(item, kCommentProperty), QVariant(QString()));
    EXPECT_FALSE(property(item, kChangeProperty).isValid());
    EXPECT_EQ(Counters().normal, 1);
    ASSERT_EQ(RecordedFilterResults().size(), 1u);
    const FilterResultRow& row = RecordedFilterResults()[0];
    EXPECT_EQ(row.fromEmail, QStringLiteral("kim@example.com"));
    EXPECT_EQ(row.subject, QStringLiteral("hello"));
    EXPECT_EQ(row.entryId, item->EntryID());
}

TEST_F(ApplyVerdictTest, FriendOnlyModesTurnUndecidedMailIntoSpam) {
    struct Case {
        int16_t onlyFriend, friendPass;
        const char* comment;
    };
    for (const Case c : {Case{vb::True, vb::False, "친구목록만허용"},
                         Case{vb::False, vb::True, "친구목록/통과만허용"}}) {
        Option_OnlyFriend_Use = c.onlyFriend;
        Option_FriendPass_Use = c.friendPass;
        const ItemPtr item = deliver(InboxFolder, simpleMessage("who"));
        apply(item, NewCheckResult());
        EXPECT_EQ(std::dynamic_pointer_cast<MAPIFolder>(item->Parent())->EntryID(),
                  DefaultSpamFolder->EntryID());
        EXPECT_EQ(property(item, kCommentProperty).toString(), QString::fromUtf8(c.comment));
        EXPECT_EQ(property(item, kFilterProperty).toString(), QString());
        EXPECT_FALSE(item->UnRead());
    }
    EXPECT_EQ(Counters().spam, 2);
}

TEST_F(ApplyVerdictTest, SpamIsMovedOnceAndPassMailGoesToTheRuleFolder) {
    const ItemPtr inInbox = deliver(InboxFolder, simpleMessage("spam"));
    const ItemPtr moved = apply(inInbox, spamResult());
    EXPECT_EQ(DefaultSpamFolder->Items()->Count(), 1);
    EXPECT_EQ(moved->Mileage(), QStringLiteral("PL"));
    EXPECT_EQ(property(moved, kFilterProperty).toString(), QStringLiteral("개인차단규칙"));

    // Already in its target folder: stays.
    const ItemPtr inSpam = deliver(DefaultSpamFolder, simpleMessage("spam again"));
    apply(inSpam, spamResult());
    EXPECT_EQ(DefaultSpamFolder->Items()->Count(), 2);

    const FolderPtr keep = InboxFolder->Folders()->Add(QStringLiteral("보관"), 6);
    CheckResult pass = NewCheckResult();
    pass.verdict = VerdictPass;
    pass.targetFolder = keep;
    pass.filterName = QStringLiteral("개인통과규칙");
    apply(deliver(InboxFolder, simpleMessage("newsletter")), pass);
    EXPECT_EQ(keep->Items()->Count(), 1);
    EXPECT_EQ(Counters().pass, 1);
    EXPECT_EQ(Counters().spam, 2);
}

TEST_F(ApplyVerdictTest, GlobalDeleteContentReplacesTheMailByANote) {
    Option_Process_NewIndex = ProcessDeleteContent;
    const ItemPtr item = apply(deliver(InboxFolder, kHtmlWithAttachments), spamResult(0));
    EXPECT_EQ(item->Subject(), QStringLiteral("스팸메일 삭제 처리 옵션에 의해서 삭제되었습니다."));
    EXPECT_EQ(item->Body().trimmed(),
              QStringLiteral("원래제목 : 광고 메일\r\n삭제이유 : 전체처리옵션"));
    EXPECT_EQ(item->HTMLBody(), QString());
    EXPECT_EQ(item->Attachments()->Count(), 0);
    EXPECT_EQ(property(item, kChangeProperty).toInt(), 4);
    const std::string parsed = parseWithPython(messageFile(item));
    EXPECT_NE(parsed.find("스팸메일 삭제 처리"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("application/octet-stream"), std::string::npos) << parsed;
}

TEST_F(ApplyVerdictTest, DeletingAttachmentsLeavesTheTextsAndValidMime) {
    const ItemPtr item = apply(deliver(InboxFolder, kHtmlWithAttachments), spamResult(2));
    EXPECT_EQ(item->Attachments()->Count(), 0);
    EXPECT_EQ(item->Body().trimmed(), QStringLiteral("plain text"));
    EXPECT_TRUE(item->HTMLBody().contains(QStringLiteral("광고")));
    EXPECT_EQ(property(item, kChangeProperty).toInt(), 3);
    const std::string parsed = parseWithPython(messageFile(item));
    EXPECT_NE(parsed.find("text/html"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("one.bin"), std::string::npos);

    // Without attachments the option does nothing, and sets no mark.
    const ItemPtr plain = apply(deliver(InboxFolder, simpleMessage("no files")), spamResult(2));
    EXPECT_FALSE(property(plain, kChangeProperty).isValid());
}

TEST_F(ApplyVerdictTest, HiddenImagesComeBackAsTheOriginalHtml) {
    const ItemPtr item = deliver(InboxFolder, kHtmlWithAttachments);
    const QString original = item->HTMLBody();
    const ItemPtr hidden = apply(item, spamResult(1));
    const QString broken = hidden->HTMLBody();
    EXPECT_TRUE(broken.contains(QStringLiteral("a..jpg")) &&
                broken.contains(QStringLiteral("b..gif")));
    EXPECT_TRUE(broken.contains(QStringLiteral("C.JPG")));  // other letter case left alone
    EXPECT_EQ(property(hidden, kChangeProperty).toInt(), 2);
    parseWithPython(messageFile(hidden));

    // Processed once only: applying again changes nothing.
    ApplyProcessOption(hidden, true, ProcessHideHtmlImages, QString());
    EXPECT_EQ(hidden->HTMLBody(), broken);

    // The repair button: undo, then save.
    ApplyProcessOption(hidden, false, 0, QString());
    hidden->Save();
    EXPECT_EQ(hidden->HTMLBody(), original);
    EXPECT_EQ(property(hidden, kChangeProperty).toInt(), 0);
    parseWithPython(messageFile(hidden));
}

TEST_F(ApplyVerdictTest, UndoLeavesDeletedContentAlone) {
    Option_Process_NewIndex = ProcessDeleteContent;
    const ItemPtr item = apply(deliver(InboxFolder, kHtmlWithAttachments), spamResult(0));
    const QString note = item->Body();
    ApplyProcessOption(item, false, 0, QString());
    EXPECT_EQ(item->Body(), note);
    EXPECT_EQ(property(item, kChangeProperty).toInt(), 4);
}

TEST_F(ApplyVerdictTest, OldClientKeepsTheOriginalAsAnAttachment) {
    IsOutlook2000 = vb::True;
    const ItemPtr item = apply(deliver(InboxFolder, kHtmlWithAttachments), spamResult(1));
    IsOutlook2000 = vb::False;
    ASSERT_EQ(item->Attachments()->Count(), 1);
    EXPECT_EQ(item->Attachments()->Item(1)->DisplayName(),
              QStringLiteral("스팸메일원본(주의하세요)"));
    EXPECT_EQ(item->HTMLBody(), QString());
    EXPECT_TRUE(item->Body().startsWith(QStringLiteral("plain text")));
    EXPECT_FALSE(fs::exists(SpamMailPath.toStdString()));
    const std::string parsed = parseWithPython(messageFile(item));
    EXPECT_NE(parsed.find("multipart/mixed,text/plain,"), std::string::npos) << parsed;
    // The attachment is the whole former mail, its attachments included.
    const fs::path copy = dir_ / "copy.msg";
    item->Attachments()->Item(1)->SaveAsFile(QString::fromStdString(copy.string()));
    const std::string original = readBytes(copy);
    EXPECT_NE(original.find("filename=\"one.bin\""), std::string::npos);
    EXPECT_NE(original.find("=EA=B4=91"), std::string::npos);
}

// Processing a mail of hundreds of megabytes reads and writes it a part at a
// time: hiding the images of its small HTML writes it anew with its whole
// attachment, byte for byte; an old client keeps the whole of it as an
// attachment, and of a huge text the start as the text; deleting the content
// of a huge text leaves the note. An HTML larger than the body rules read is
// not rewritten to hide its images, nor a huge one to give them back. The
// cap makes a whole read fail here instead of exhausting the machine.
TEST_F(ApplyVerdictTest, AHugeMailIsProcessedAPartAtATime) {
    using testsupport::BigPartLines;
    const fs::path inboxDir = app_->session().profile().folder(InboxFolder->entryId()).dir;
    const std::string attachmentStart =
        "--outer\nContent-Type: application/octet-stream; name=\"big.bin\"\n"
        "Content-Disposition: attachment; filename=\"big.bin\"\n"
        "Content-Transfer-Encoding: base64\n\n";
    const auto head = [](const std::string& subject, const std::string& type) {
        return "From: Kim <kim@example.com>\nSubject: " + subject +
               "\nMIME-Version: 1.0\nContent-Type: " + type + "\n\n";
    };
    const std::string withAttachment =
        "--outer\nContent-Type: multipart/alternative; boundary=inner\n\n"
        "--inner\nContent-Type: text/plain\n\nsee the chart\n"
        "--inner\nContent-Type: text/html\n\n<img src=\"chart.jpg\"> see the chart\n"
        "--inner--\n\n" +
        attachmentStart;
    // Delivered as a file of the Inbox (its delivered bytes kept under a
    // second name); the item found by its subject.
    const auto deliverBig = [&](const std::string& name, const std::string& start,
                                std::uintmax_t size, BigPartLines lines, const std::string& end) {
        const fs::path file = inboxDir / "new" / name;
        EXPECT_TRUE(testsupport::writeBigMail(file, start, size, lines, end));
        fs::create_hard_link(file, dir_ / (name + ".delivered"));
        auto items = InboxFolder->Items();
        for (int n = items->Count(); n >= 1; --n)
            if (items->Item(n)->Subject() == QString::fromStdString(name)) return items->Item(n);
        ADD_FAILURE() << name << " not found";
        return ItemPtr();
    };
    const std::uintmax_t size = std::uintmax_t(256) << 20;
    const ItemPtr hide =
        deliverBig("hide", head("hide", "multipart/mixed; boundary=outer") + withAttachment, size,
                   BigPartLines::Base64, "\n--outer--\n");
    const ItemPtr keep =
        deliverBig("keep", head("keep", "multipart/mixed; boundary=outer") + withAttachment, size,
                   BigPartLines::Base64, "\n--outer--\n");
    const ItemPtr text =
        deliverBig("text", head("text", "text/plain"), size, BigPartLines::Text, "the end\n");
    const ItemPtr html = deliverBig("html", head("html", "text/html") + "<img src=\"top.jpg\">\n",
                                    kJudgedBodyBytes + 4096, BigPartLines::Html, "</body>\n");
    const std::uintmax_t htmlSize = fs::file_size(messageFile(html));
    // A huge text beside a small HTML, and a huge HTML said to have its
    // images hidden (by another program; the rules hide none so large).
    const ItemPtr keepText =
        deliverBig("keeptext",
                   head("keeptext", "multipart/alternative; boundary=alt") +
                       "--alt\nContent-Type: text/html\n\n<img src=\"chart.jpg\"> see the chart\n"
                       "--alt\nContent-Type: text/plain\n\n",
                   size, BigPartLines::Text, "\n--alt--\n");
    const ItemPtr marked =
        deliverBig("marked", head("marked", "text/html") + "<img src=\"a..jpg\">\n", size,
                   BigPartLines::Html, "</body>\n");
    const std::uintmax_t markedSize = fs::file_size(messageFile(marked));
    SetUserProperty(marked, QString::fromLatin1(kChangeProperty), mailclient::model::olNumber,
                    ProcessHideHtmlImages + 1);

    testsupport::MemoryCap cap(std::size_t(128) << 20);
    const ItemPtr hidden = apply(hide, spamResult(ProcessHideHtmlImages));
    EXPECT_EQ(property(hidden, kChangeProperty).toInt(), 2);
    EXPECT_TRUE(hidden->HTMLBody().contains(QStringLiteral("chart..jpg")));  // read anew
    const fs::path delivered = dir_ / "hide.delivered", rewritten = messageFile(hidden);
    EXPECT_TRUE(
        testsupport::sameTails(delivered, testsupport::findInFile(delivered, attachmentStart),
                               rewritten, testsupport::findInFile(rewritten, attachmentStart)));

    IsOutlook2000 = vb::True;
    const ItemPtr kept = apply(keep, spamResult(ProcessHideHtmlImages));
    IsOutlook2000 = vb::False;
    ASSERT_EQ(kept->Attachments()->Count(), 1);
    EXPECT_EQ(kept->Attachments()->Item(1)->DisplayName(),
              QStringLiteral("스팸메일원본(주의하세요)"));
    EXPECT_EQ(std::uintmax_t(kept->Attachments()->Item(1)->Size()),
              fs::file_size(dir_ / "keep.delivered"));
    EXPECT_FALSE(fs::exists(SpamMailPath.toStdString()));

    // The kept text of a huge one is the start the rules read; the attached
    // original holds it all.
    IsOutlook2000 = vb::True;
    const ItemPtr keptText = apply(keepText, spamResult(ProcessHideHtmlImages));
    IsOutlook2000 = vb::False;
    ASSERT_EQ(keptText->Attachments()->Count(), 1);
    EXPECT_EQ(std::uintmax_t(keptText->Attachments()->Item(1)->Size()),
              fs::file_size(dir_ / "keeptext.delivered"));
    EXPECT_EQ(keptText->HTMLBody(), QString());
    const QString keptStart = keptText->Body();
    EXPECT_TRUE(keptStart.startsWith(QStringLiteral("the quick brown fox")));
    EXPECT_LT(keptStart.size(), 2 * qsizetype(kJudgedBodyBytes));

    // Giving the images of the huge HTML back would rewrite it whole: it is
    // left as it is, its mark too.
    ApplyProcessOption(marked, false, 0, QString());
    marked->Save();
    EXPECT_EQ(property(marked, kChangeProperty).toInt(), ProcessHideHtmlImages + 1);
    EXPECT_EQ(fs::file_size(messageFile(marked)), markedSize);

    const ItemPtr note = apply(text, spamResult(ProcessDeleteContent));
    EXPECT_EQ(note->Subject(), QStringLiteral("스팸메일 삭제 처리 옵션에 의해서 삭제되었습니다."));
    EXPECT_LT(fs::file_size(messageFile(note)), 4096u);

    const ItemPtr left = apply(html, spamResult(ProcessHideHtmlImages));
    EXPECT_FALSE(property(left, kChangeProperty).isValid());
    EXPECT_EQ(fs::file_size(messageFile(left)), htmlSize);
}

// A verdict that cannot reach the mail leaves it as it was, to be judged
// again: unmarked, unread, where it lay, not counted and not listed; the hit
// is counted once, when the verdict is applied.
TEST_F(ApplyVerdictTest, SpamWhoseMoveFailsIsLeftUnjudgedUntilItCanBeMoved) {
    const fs::path spamDir = app_->session().profile().folder(DefaultSpamFolder->entryId()).dir;
    // The spam folder's cur/ is a file: the move can't make its directories.
    fs::remove_all(spamDir / "cur");
    writeBytes(spamDir / "cur", "not a directory");

    const ItemPtr item = deliver(InboxFolder, simpleMessage("spam"));
    int hits = 0;
    CheckResult result = spamResult();
    result.countHit = [&] { ++hits; };
    TestReader reader;
    reader.item = item;
    ApplyFilterResult(reader, result);
    EXPECT_FALSE(result.applied);
    EXPECT_EQ(parentOf(item)->EntryID(), InboxFolder->EntryID());
    EXPECT_TRUE(item->Mileage().isEmpty());
    EXPECT_TRUE(item->UnRead());
    EXPECT_FALSE(property(item, kFilterProperty).isValid());
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(Counters().spam, 0);
    EXPECT_TRUE(RecordedFilterResults().empty());

    fs::remove(spamDir / "cur");
    fs::create_directories(spamDir / "cur");
    result = spamResult();
    result.countHit = [&] { ++hits; };
    ApplyFilterResult(reader, result);
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(parentOf(item)->EntryID(), DefaultSpamFolder->EntryID());
    EXPECT_EQ(item->Mileage(), QStringLiteral("PL"));
    EXPECT_FALSE(item->UnRead());
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(Counters().spam, 1);
    EXPECT_EQ(RecordedFilterResults().size(), 1u);
}

// Spam whose folder another program removed goes into a spam folder made
// again as at start-up, which the add-in then knows by its new EntryID.
TEST_F(ApplyVerdictTest, SpamWhoseFolderWasRemovedGoesIntoANewOne) {
    const QString removedId = DefaultSpamFolder->EntryID();
    fs::remove_all(app_->session().profile().folder(DefaultSpamFolder->entryId()).dir);

    const ItemPtr item = apply(deliver(InboxFolder, simpleMessage("spam")), spamResult());
    ASSERT_TRUE(DefaultSpamFolder);
    EXPECT_NE(DefaultSpamFolder->EntryID(), removedId);
    EXPECT_EQ(DefaultSpamFolder->Name(), kDefaultSpamFolderName);
    EXPECT_EQ(DefaultEntryID, DefaultSpamFolder->EntryID());
    EXPECT_EQ(parentOf(item)->EntryID(), DefaultSpamFolder->EntryID());
    EXPECT_EQ(item->Mileage(), QStringLiteral("PL"));
    EXPECT_EQ(Counters().spam, 1);
}

// Verdicts kept by a batch are applied as they would be one by one, in the
// order they were judged: spam into a spam folder made again (its folder was
// removed), pass mail into its rule's folder, normal mail marked where it
// lies; a mail judged twice before the batch was applied counts once. The
// batch tells each verdict's outcome.
TEST_F(ApplyVerdictTest, ABatchAppliesItsVerdictsAsOneByOneInTheirOrder) {
    const FolderPtr passFolder = InboxFolder->Folders()->Add(QStringLiteral("통과함"));
    fs::remove_all(app_->session().profile().folder(DefaultSpamFolder->entryId()).dir);
    struct Case {
        const char* subject;
        int32_t verdict;
        bool toPassFolder;
    };
    const Case cases[] = {{"spam one", VerdictSpam, false},
                          {"normal", VerdictNormal, false},
                          {"pass", VerdictPass, true},
                          {"spam two", VerdictSpam, false},
                          {"spam one", VerdictSpam, false}};  // the first mail again
    std::vector<ItemPtr> items;
    std::vector<bool> outcomes;
    int hits = 0;
    {
        VerdictBatch batch([&](bool applied) { outcomes.push_back(applied); });
        for (const Case& c : cases) {
            if (&c == &cases[4])
                items.push_back(items[0]);
            else
                items.push_back(deliver(InboxFolder, simpleMessage(c.subject)));
            CheckResult result = c.verdict == VerdictSpam ? spamResult() : NewCheckResult();
            result.verdict = c.verdict;
            if (c.toPassFolder) result.targetFolder = passFolder;
            result.countHit = [&] { ++hits; };
            TestReader reader;
            reader.item = items.back();
            ApplyFilterResult(reader, result);
            EXPECT_TRUE(result.kept);
            EXPECT_FALSE(result.applied);
        }
        // Nothing is applied before the batch is.
        EXPECT_EQ(items[0]->Mileage(), QString());
        EXPECT_TRUE(RecordedFilterResults().empty());
    }
    EXPECT_EQ(outcomes, std::vector<bool>(4, true));
    EXPECT_EQ(hits, 4);
    EXPECT_EQ(Counters().spam, 2);
    EXPECT_EQ(Counters().pass, 1);
    EXPECT_EQ(Counters().normal, 1);
    ASSERT_EQ(RecordedFilterResults().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(RecordedFilterResults()[i].subject, QString::fromLatin1(cases[i].subject));
        EXPECT_EQ(items[i]->Mileage(), QStringLiteral("PL"));
    }
    EXPECT_EQ(parentOf(items[0])->EntryID(), DefaultSpamFolder->EntryID());
    EXPECT_EQ(parentOf(items[3])->EntryID(), DefaultSpamFolder->EntryID());
    EXPECT_FALSE(items[0]->UnRead());
    EXPECT_EQ(parentOf(items[1])->EntryID(), InboxFolder->EntryID());
    EXPECT_EQ(parentOf(items[2])->EntryID(), passFolder->EntryID());
}

}  // namespace
}  // namespace enginetest
