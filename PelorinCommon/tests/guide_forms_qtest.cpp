// The setup guide walked as its caller walks it: the option block handed in,
// each page answered by a "user", the block read back. Covers what every page
// stores, going back, ending the guide from a close box, the two exclusive
// "only" boxes and the friends taken from a real address book (a vCard file
// read by the native library).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>
#include <array>
#include <functional>

#include "PelorinCommon/guide_forms.h"
#include "PelorinCommon/guide_options.h"
#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_util.h"
#include "PelorinControl/pl_image_button.h"
#include "platform/core/paths.h"
#include "platform/gui/form_list.h"
#include "platform/gui/headless.h"
#include "platform/testing/test_support.h"
#include "platform/vb/vb.h"

using PelorinControl::PLImageButton;

namespace {

constexpr int16_t T = vb::True;
constexpr int16_t F = vb::False;

// The 22 values in the order of SetOptionValue / GetOptionValue.
using Block = std::array<int16_t, 22>;
// Slot names the index of each value in a Block, in the argument order of SetOptionValue and
// GetOptionValue, from Ask at 0 to Term at 21, so a test can change one value of a stored block,
// as in expected[Grade] = 2.
enum Slot {
    Ask,
    Grade,
    Frienduse,
    Spammer,
    Online,
    BlockUse,
    Pass,
    OnlyFriend,
    FriendPass,
    Process,
    NoKorean,
    Japanese,
    English,
    Chinese,
    Html,
    FileExist,
    NoSubject,
    NoContent,
    SpamRead,
    Manage,
    Level,
    Term
};

void setBlock(PelorinUtil& util, const Block& b) {
    // SetOptionValue takes the 22 values one by one, so the array is spread in Slot order;
    // gradeAndPeriodMustBeBytes shows it raising an overflow error and storing nothing when the
    // grade or the period lies outside 0 to 255.
    util.SetOptionValue(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                        b[12], b[13], b[14], b[15], b[16], b[17], b[18], b[19], b[20], b[21]);
}

Block getBlock(PelorinUtil& util) {
    // The block starts zeroed, so a slot that GetOptionValue leaves unwritten reads as 0.
    Block b{};
    util.GetOptionValue(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                        b[12], b[13], b[14], b[15], b[16], b[17], b[18], b[19], b[20], b[21]);
    return b;
}

QString vcard(const QString& name, const QString& email) {
    // One vCard 3.0 record with CRLF line ends; an empty address still gives an EMAIL line, with
    // nothing after the colon.
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nEMAIL:" + email + "\r\nEND:VCARD\r\n";
}

QStringList friendsOf(PelorinEmail& list) {
    QStringList friends;
    // The walk restarts from the first entry on each call, so the result does not depend on where
    // an earlier walk stopped.
    list.MoveFirst();
    // Only entries not marked deleted and with flag 1 count as friends; flag 1 is what
    // AddEmailData(address, 1, 0) stores for an existing friend.
    while (list.GetNextData() != vb::False)
        if (list.Filter_Del() == vb::False && list.Filter_Flag() == 1)
            friends << list.Filter_Email();
    return friends;
}

template <class W>
W* child(QWidget* form, const char* name) {
    // findChild searches the whole widget tree below the form, so controls inside frames and group
    // boxes are found by object name.
    auto* w = form->findChild<W*>(QString::fromLatin1(name));
    // A missing control is logged with its name and the form's object name before the null is
    // returned, so the failing lookup shows in the output.
    if (!w) qWarning("no control %s on %s", name, qPrintable(form->objectName()));
    return w;
}

void click(QWidget* form, const char* button) {
    // The click lands on the button's centre, as a user's would.
    QTest::mouseClick(child<PLImageButton>(form, button), Qt::LeftButton);
}

// What every page shows: its caption, the check box and the two buttons.
void checkFrame(QWidget* page, const char* caption, bool hasPrev, const char* next = "다음") {
    // Every page is checked for the same frame; the next button's caption defaults to "다음", and
    // the last page passes its own caption.
    QCOMPARE(page->windowTitle(), QString::fromUtf8(caption));
    QCOMPARE(child<QCheckBox>(page, "cbDontAsk")->text(),
             QStringLiteral("시작시 가이드 보이지 않음"));
    QCOMPARE(child<PLImageButton>(page, "cmdNext")->Caption(), QString::fromUtf8(next));
    // findChild is used directly, not child, because the first page has no cmdPrev and a warning
    // there would be noise.
    QCOMPARE(page->findChild<PLImageButton*>(QStringLiteral("cmdPrev")) != nullptr, hasPrev);
}

void checkTexts(QWidget* page, const std::vector<std::pair<const char*, const char*>>& texts) {
    for (const auto& [name, text] : texts) {
        QWidget* w = child<QWidget>(page, name);
        QVERIFY2(w, name);
        // The "text" property is read the same way from labels, check boxes and radio buttons, so
        // one list can mix all three.
        const QString shown = w->property("text").toString();
        // On a mismatch the message gives the control's name and the text it actually shows.
        QVERIFY2(shown == QString::fromUtf8(text), qPrintable(QString("%1: %2").arg(name, shown)));
    }
}

}  // namespace

class GuideFormsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // A single temporary home serves every test of this object, so each init below resets what
        // it holds.
        QVERIFY(home_.isValid());
        qputenv("PELORIN_HOME", home_.path().toLocal8Bit());
        // The home is set both in the environment and in platform::paths before the list and the
        // option object are made.
        platform::paths::setHome(home_.path().toStdString());
        // The address list file is removed before the list is initialised on it, so each test
        // starts with no friends.
        QFile::remove(home_.filePath("email.dat"));
        list_ = std::make_unique<PelorinEmail>();
        list_->InitPelorinEmail(home_.filePath("email.dat"));
        util_ = std::make_unique<PelorinUtil>();
        // An empty address book is written, so a test that does not call writeBook offers no
        // addresses on the first page.
        writeBook({});
    }
    void cleanup() {
        // util_ is released first, then the test checks that no page is still loaded.
        util_.reset();  // unloads every page still loaded
        QCOMPARE(gui::LoadedFormCount(), 0);
        // Every form left loaded is unloaded before the next test.
        gui::UnloadAllForms();
    }

    void walkingForwardAndBackStoresEveryPage();
    void closeBoxEndsTheGuideKeepingThePagesPassed();
    void onlyBoxesExcludeEachOtherAndLockTheOtherFilters();
    void periodOutsideTheListKeepsTheStoredOne();
    void gradeAndPeriodMustBeBytes();
    void nobodyToAnswerEndsTheGuide();

private:
    void writeBook(const QStringList& cards) {
        QFile book(home_.filePath("contacts.vcf"));
        // Truncate makes each writeBook replace the previous book rather than add to it.
        QVERIFY(book.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The cards are joined back to back into a single file; an empty list gives an empty file.
        book.write(cards.join(QString()).toUtf8());
    }
    // The caller's loop; gives the pages shown in order.
    QList<int> walk(testsupport::ModalDialogDriver& driver) {
        // Each ShowGuide call returns the page to show next. The loop ends on any value outside 1
        // to 6: 0 when the guide is ended or nobody answers, 7 when the last page is finished.
        QList<int> shown;
        int page = 1;
        while (page >= 1 && page <= 6) {
            shown << page;
            switch (page) {
                case 1:
                    // Only the first page is handed the address list, since it is the page that
                    // adds the chosen addresses as friends.
                    page = util_->ShowGuide1(list_.get(), this);
                    break;
                case 2:
                    page = util_->ShowGuide2();
                    break;
                case 3:
                    page = util_->ShowGuide3();
                    break;
                case 4:
                    page = util_->ShowGuide4();
                    break;
                case 5:
                    page = util_->ShowGuide5();
                    break;
                case 6:
                    page = util_->ShowGuide6();
                    break;
            }
        }
        // QVERIFY2 returns void when it fails, which a function returning QList<int> cannot do, so
        // the check runs inside a lambda.
        [&] { QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n'))); }();
        // The list of pages shown lets a test check the exact order, including going back.
        return shown;
    }

    // The directory, and all the files written into it, is removed when the test object is
    // destroyed.
    QTemporaryDir home_;
    std::unique_ptr<PelorinEmail> list_;
    std::unique_ptr<PelorinUtil> util_;
};

void GuideFormsTest::walkingForwardAndBackStoresEveryPage() {
    // Five cards: one address appears twice and one card has no address, which leaves three
    // distinct addresses to offer.
    writeBook({vcard("홍길동", "gildong@example.kr"), vcard("Kim", "kim@example.com"),
               vcard("박", "park@example.net"), vcard("again", "gildong@example.kr"),
               vcard("no address", "")});
    list_->AddEmailData(QStringLiteral("gildong@example.kr"), 1, 0);  // already a friend
    // A stored grade 3 shows as the upper grade; the period 7 is an item.
    setBlock(*util_, {T, 3, T, T, T, T, T, F, F, 0, F, T, F, T, F, F, F, F, T, 0, 2, 7});

    // The answers run in the order they are queued, each when a page of that type is shown
    // modally; if a page comes out of turn, the driver lists it among its failures, which walk
    // checks.
    testsupport::ModalDialogDriver driver;
    driver.answerNext<GuideForm1>([](GuideForm1* page) {
        checkFrame(page, "펠로린 가이드 - 친구추가", false);
        checkTexts(page,
                   {{"lbHelp1", "윈도우 주소록에 등록되어 있는 이메일 주소를 검색했습니다. "},
                    {"lbHelp2", "친구 목록에 등록할 이메일 주소를 선택하세요. 친구로 등록된 "},
                    {"lbHelp3", "메일은 스팸 규칙을 적용하지 않고 항상 수신 합니다."},
                    {"lbHelp4", "[ 메뉴위치 : 필터작성->친구목록->가져오기 ]"}});
        QCOMPARE(child<PLImageButton>(page, "cmdAll")->Caption(), QStringLiteral("모두선택"));
        QListWidget* list = page->lbEmailList();
        // Three entries: the repeated address and the card without one are left out, while the
        // address that is already a friend is still listed.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->selectedItems().size(), 3);  // every entry selected at first
        QVERIFY(!child<QCheckBox>(page, "cbDontAsk")->isChecked());
        // GrabPicture renders the page to an image; the check only requires that something was
        // drawn.
        QVERIFY(!testsupport::GrabPicture(page, QStringLiteral("guide_form1")).isEmpty());
        // The user leaves park out and goes on with Return ("다음" is the default).
        list->item(2)->setSelected(false);
        // Item 2 is the third card's address; Return in the list triggers the default button.
        QTest::keyClick(list, Qt::Key_Return);
    });
    driver.answerNext<GuideForm2>([](GuideForm2* page) {
        checkFrame(page, "펠로린 가이드 - 필터 등급 설정", true);
        checkTexts(page, {{"optFilterGrade_0", "하위 등급"},
                          {"optFilterGrade_1", "중간 등급"},
                          {"optFilterGrade_2", "상위 등급"}});
        // The stored grade 3 selects the third button, index 2, and the comment frame shows the
        // matching page.
        QVERIFY(page->optFilterGrade(2)->isChecked());
        auto* comments = child<QStackedWidget>(page, "frmComment");
        QCOMPARE(comments->currentIndex(), 2);
        QVERIFY(!testsupport::GrabPicture(page, QStringLiteral("guide_form2")).isEmpty());
        // Choosing another grade switches the comment page at once, before anything is written.
        QTest::mouseClick(page->optFilterGrade(0), Qt::LeftButton);
        QCOMPARE(comments->currentIndex(), 0);
        click(page, "cmdPrev");  // back to the first page, the grade not written
    });
    driver.answerNext<GuideForm1>([](GuideForm1* page) {
        // Shown afresh: the address book again, all selected.
        QCOMPARE(page->lbEmailList()->selectedItems().size(), 3);
        // Again the third address is left out; it must stay out of the friends at the end.
        page->lbEmailList()->item(2)->setSelected(false);
        click(page, "cmdNext");
    });
    driver.answerNext<GuideForm2>([](GuideForm2* page) {
        // The upper grade is still selected, which shows that going back wrote nothing from this
        // page.
        QVERIFY(page->optFilterGrade(2)->isChecked());
        QTest::mouseClick(page->optFilterGrade(0), Qt::LeftButton);
        click(page, "cmdNext");
    });
    driver.answerNext<GuideForm3>([](GuideForm3* page) {
        checkFrame(page, "펠로린 가이드 - 필터 사용 설정", true);
        checkTexts(page, {{"cbSpammerUse", "스패머 목록 사용"},
                          {"cbOnlineUse", "온라인 필터 사용"},
                          {"cbBlockUse", "개인 차단 필터 사용"},
                          {"cbPassUse", "개인 통과 필터 사용"},
                          {"cbFriendUse", "친구 목록 사용"},
                          {"cbOnlyFriendUse", "친구 이메일만 받음"},
                          {"cbFriendPassUse", "친구이메일/통과규칙에 설정된 메일만 받음"}});
        QVERIFY(!testsupport::GrabPicture(page, QStringLiteral("guide_form3")).isEmpty());
        // Each click toggles a stored T to F, so the online filter and the pass filter end as F in
        // the expected block.
        child<QCheckBox>(page, "cbOnlineUse")->click();
        child<QCheckBox>(page, "cbPassUse")->click();
        click(page, "cmdNext");
    });
    driver.answerNext<GuideForm4>([](GuideForm4* page) {
        checkFrame(page, "펠로린 가이드 - 특수 필터 설정", true);
        QCOMPARE(child<QGroupBox>(page, "grpCharset")->title(), QStringLiteral("문자셋 차단"));
        QCOMPARE(child<QGroupBox>(page, "grpFormat")->title(),
                 QStringLiteral("메일 형식 차단 옵션"));
        checkTexts(page, {{"cbNoKorean", "제목에 한글 없는 경우 차단"},
                          {"cbJapan", "제목에 일본어 있는 경우 차단"},
                          {"cbEnglish", "제목에 영문만 있는 경우 차단"},
                          {"cbChinese", "제목에 중국어 있는 경우 차단"},
                          {"cbHtml", "HTML 메일 형식의 메일 차단"},
                          {"cbFileExist", "파일 첨부 있을 때 차단"},
                          {"cbNoSubject", "제목이 없을때 차단"},
                          {"cbNoContent", "본문이 없을때 차단"}});
        // The stored Japanese value T shows as a checked box.
        QVERIFY(child<QCheckBox>(page, "cbJapan")->isChecked());
        QVERIFY(!testsupport::GrabPicture(page, QStringLiteral("guide_form4")).isEmpty());
        // The keyboard: Space ticks the focused box.
        auto* noKorean = child<QCheckBox>(page, "cbNoKorean");
        // The first box has the focus when the page opens, so Space toggles it from F to T.
        QVERIFY(noKorean->hasFocus());
        QTest::keyClick(noKorean, Qt::Key_Space);
        // The Chinese box goes from T to F and the empty-content box from F to T.
        child<QCheckBox>(page, "cbChinese")->click();
        child<QCheckBox>(page, "cbNoContent")->click();
        click(page, "cmdNext");
    });
    driver.answerNext<GuideForm5>([](GuideForm5* page) {
        checkFrame(page, "펠로린 가이드 - 스팸 처리 옵션", true);
        checkTexts(page, {{"optProcess_0", "각 필터에 설정한 처리방법을 따름"},
                          {"optProcess_1", "메일 HTML 의 이미지를 감춤 ( 복구 가능 )"},
                          {"optProcess_2", "첨부파일 바로 삭제 ( 파일복구불가능 )"},
                          {"optProcess_3", "메일 바로 삭제 ( 복구불가능 )"},
                          {"cbSpamRead", "Outlook 상에서 스팸메일은  읽은 상태로 표시"}});
        // A stored Process of 0 selects the first option.
        QVERIFY(page->optProcess(0)->isChecked());
        QVERIFY(!testsupport::GrabPicture(page, QStringLiteral("guide_form5")).isEmpty());
        // The third option, index 2, becomes the stored Process 2; the spam-read box goes from T
        // to F.
        page->optProcess(2)->click();
        child<QCheckBox>(page, "cbSpamRead")->click();
        click(page, "cmdNext");
    });
    driver.answerNext<GuideForm6>([](GuideForm6* page) {
        checkFrame(page, "펠로린 가이드 - 스팸 폴더 관리", true, "완료");
        checkTexts(page, {{"optFolderManage_0", "하나의 스팸폴더에 관리"},
                          {"optFolderManage_1", "메일 분류별로 스팸폴더 관리"},
                          {"optFolderLevel_0", "받은 편지함 밑에"},
                          {"optFolderLevel_1", "지운 편지함 밑에"},
                          {"optFolderLevel_2", "최상위 폴더 밑에"}});
        QStringList terms;
        for (int i = 0; i < page->cbFolderTerm()->count(); ++i)
            terms << page->cbFolderTerm()->itemText(i) + "=" +
                         page->cbFolderTerm()->itemData(i).toString();
        // Each item carries its day count as data; 4 is not among them, which
        // periodOutsideTheListKeepsTheStoredOne relies on.
        QCOMPARE(terms, (QStringList{"자동 삭제 하지 않음=0", "1일 주기로 삭제=1",
                                     "2일 주기로 삭제=2", "3일 주기로 삭제=3", "5일 주기로 삭제=5",
                                     "7일 주기로 삭제=7", "10일 주기로 삭제=10",
                                     "20일 주기로 삭제=20", "30일 주기로 삭제=30"}));
        // The stored period 7 is matched against the item data, not the index.
        QCOMPARE(page->cbFolderTerm()->currentText(), QStringLiteral("7일 주기로 삭제"));
        QVERIFY(page->optFolderManage(0)->isChecked());
        // Level 2 selects the third folder-level option.
        QVERIFY(page->optFolderLevel(2)->isChecked());
        QVERIFY(!testsupport::GrabPicture(page, QStringLiteral("guide_form6")).isEmpty());
        click(page, "cmdPrev");
    });
    driver.answerNext<GuideForm5>([](GuideForm5* page) {
        QVERIFY(page->optProcess(2)->isChecked());  // written by its "다음" before
        click(page, "cmdNext");
    });
    driver.answerNext<GuideForm6>([](GuideForm6* page) {
        page->optFolderManage(1)->click();
        page->optFolderLevel(0)->click();
        // findData(20) finds the item whose data is 20, which the expected block stores as Term
        // 20.
        page->cbFolderTerm()->setCurrentIndex(page->cbFolderTerm()->findData(20));
        click(page, "cmdNext");
    });

    // The pages shown: page 2 sends the user back once, page 6 once, and page 6's next button ends
    // the walk.
    QCOMPARE(walk(driver), (QList<int>{1, 2, 1, 2, 3, 4, 5, 6, 5, 6}));
    // Ask ends as F although the box was never ticked, just as
    // periodOutsideTheListKeepsTheStoredOne shows after finishing page 6; the other values are the
    // clicks traced above, with Manage 1, Level 0 and Term 20 from the last page.
    const Block expected{F, 0, T, T, F, T, F, F, F, 2, T, T, F, F, F, F, F, T, F, 1, 0, 20};
    QCOMPARE(getBlock(*util_), expected);
    // The left-out address did not become a friend, and none twice.
    QCOMPARE(friendsOf(*list_), (QStringList{"gildong@example.kr", "kim@example.com"}));
}

void GuideFormsTest::closeBoxEndsTheGuideKeepingThePagesPassed() {
    const Block start{T, 1, T, T, T, T, T, F, F, 0, F, T, F, T, F, F, F, F, T, 0, 2, 3};
    setBlock(*util_, start);
    // The scripted boxes answer in order: first No, then Yes, each for the same question.
    gui::ScriptedMessageBoxes boxes;
    boxes.expect(gui::vbNo, QStringLiteral("펠로린 가이드를 종료하시겠습니까?"));
    boxes.expect(gui::vbYes, QStringLiteral("펠로린 가이드를 종료하시겠습니까?"));
    testsupport::ModalDialogDriver driver;
    driver.answerNext<GuideForm1>([](GuideForm1* page) {
        // "Don't show at start" is taken at once, whatever follows.
        child<QCheckBox>(page, "cbDontAsk")->click();
        // The box writes Ask into the shared option store at once, not when the next button is
        // pressed.
        QCOMPARE(DataModule::GuideOption().Ask, F);
        click(page, "cmdNext");
    });
    driver.answerNext<GuideForm2>([](GuideForm2* page) {
        // The second page shows the choice made on the first.
        QVERIFY(child<QCheckBox>(page, "cbDontAsk")->isChecked());
        // Grade 2 is written when this page's next button is pressed, which the expected block
        // checks.
        page->optFilterGrade(2)->click();
        click(page, "cmdNext");
    });
    driver.answerNext<GuideForm3>([](GuideForm3* page) {
        child<QCheckBox>(page, "cbSpammerUse")->click();
        // Escape asks the question, and the first scripted answer, No, keeps the page open.
        QTest::keyClick(page, Qt::Key_Escape);  // No: the page stays
        QVERIFY(page->isVisible());
        // The second answer, Yes, ends the walk, and the spammer click on this page is not stored.
        page->close();  // Yes: the guide ends, this page writes nothing
    });
    // Page 3 returns a value outside 1 to 6, so no further page is shown.
    QCOMPARE(walk(driver), (QList<int>{1, 2, 3}));
    QVERIFY2(boxes.failures().isEmpty(), qPrintable(boxes.failures().join('\n')));
    QCOMPARE(boxes.shown().front().title, QStringLiteral("펠로린"));
    // The question is a Yes/No box with the question icon.
    QCOMPARE(boxes.shown().front().style, gui::vbYesNo + gui::vbQuestion);
    Block expected = start;
    // Only the values written by pages 1 and 2 differ from the start.
    expected[Ask] = F;
    expected[Grade] = 2;
    QCOMPARE(getBlock(*util_), expected);

    // Cancelled on the first page: nothing changes and no friend is added.
    writeBook({vcard("Lee", "lee@example.org")});
    // The start block is stored again, so the next check sees any change made by this second walk.
    setBlock(*util_, start);
    // This answer gives no text, so only the Yes button is scripted.
    boxes.expect(gui::vbYes);
    driver.answerNext<GuideForm1>([](GuideForm1* page) { page->close(); });
    QCOMPARE(walk(driver), (QList<int>{1}));
    // Closing the first page writes nothing, so even Ask keeps its stored T.
    QCOMPARE(getBlock(*util_), start);
    // The book's only address is not added, because friends are added only by going on from page
    // 1.
    QCOMPARE(friendsOf(*list_), QStringList{});
}

void GuideFormsTest::onlyBoxesExcludeEachOtherAndLockTheOtherFilters() {
    // FriendPass, at index 8, is stored as T; the page is loaded directly, without the walk.
    setBlock(*util_, {T, 1, T, T, T, T, T, F, T, 0, F, F, F, F, F, F, F, F, T, 0, 2, 3});
    auto* page = gui::Load<GuideForm3>();
    auto box = [&](const char* name) { return child<QCheckBox>(page, name); };
    // These five filters are the ones either "only" box turns off.
    const char* others[] = {"cbFriendUse", "cbSpammerUse", "cbBlockUse", "cbOnlineUse",
                            "cbPassUse"};
    auto othersEnabled = [&] {
        int enabled = 0;
        for (const char* name : others) enabled += box(name)->isEnabled() ? 1 : 0;
        return enabled;
    };
    // Loaded with the friends-and-pass mode on: the others are locked.
    QVERIFY(box("cbFriendPassUse")->isChecked());
    // With the friends-and-pass box on at load, all five are disabled.
    QCOMPARE(othersEnabled(), 0);
    // The box just clicked wins.
    box("cbOnlyFriendUse")->click();
    // Checking one "only" box unchecks the other, and the five stay disabled.
    QVERIFY(box("cbOnlyFriendUse")->isChecked());
    QVERIFY(!box("cbFriendPassUse")->isChecked());
    QCOMPARE(othersEnabled(), 0);
    box("cbFriendPassUse")->click();
    QVERIFY(!box("cbOnlyFriendUse")->isChecked());
    QCOMPARE(othersEnabled(), 0);
    // Neither on: the others are free again.
    box("cbFriendPassUse")->click();
    // Once neither box is on, all five filters are enabled again.
    QCOMPARE(othersEnabled(), 5);
    // A direct call of FilterOptionStatus with 0 also leaves all five enabled.
    page->FilterOptionStatus(0);
    QCOMPARE(othersEnabled(), 5);
    // The page was loaded outside the walk, so it is unloaded here, before cleanup counts the
    // loaded forms.
    gui::Unload<GuideForm3>();
}

void GuideFormsTest::periodOutsideTheListKeepsTheStoredOne() {
    // Term 4 is not the data of any item; Manage and Level are both 1.
    setBlock(*util_, {T, 1, T, T, T, T, T, F, F, 0, F, F, F, F, F, F, F, F, T, 1, 1, 4});
    testsupport::ModalDialogDriver driver;
    driver.answerNext<GuideForm6>([](GuideForm6* page) {
        // No item matches 4, so the combo box has no selection.
        QCOMPARE(page->cbFolderTerm()->currentIndex(), -1);
        QVERIFY(page->optFolderManage(1)->isChecked());
        QVERIFY(page->optFolderLevel(1)->isChecked());
        // Return triggers the page's default button, which finishes the guide.
        QTest::keyClick(page, Qt::Key_Return);
    });
    // 7 is the value returned on finishing, which ends walk's loop.
    QCOMPARE(util_->ShowGuide6(), int16_t(7));
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join('\n')));
    const Block b = getBlock(*util_);
    // With no item selected, the stored period 4 is kept unchanged.
    QCOMPARE(b[Term], int16_t(4));
    QCOMPARE(b[Ask], F);
    QCOMPARE(b[Manage], int16_t(1));
}

void GuideFormsTest::gradeAndPeriodMustBeBytes() {
    const Block start{T, 1, T, T, T, T, T, F, F, 0, F, F, F, F, F, F, F, F, T, 0, 2, 3};
    setBlock(*util_, start);
    struct Case {
        int16_t grade, term;
    };
    // 256 and -1 for the grade, and 300 and -5 for the period, each fall outside 0 to 255.
    for (const Case c : {Case{256, 3}, Case{-1, 3}, Case{1, 300}, Case{1, -5}}) {
        Block b = start;
        b[Grade] = c.grade;
        b[Term] = c.term;
        // The error object is cleared, so each case starts with no error left from the previous
        // one.
        vb::Err().Clear();
        bool raised = false;
        try {
            setBlock(*util_, b);
        } catch (const vb::Error& e) {
            // Only an overflow counts; any other error leaves raised false and the case fails.
            raised = e.number() == vb::kOverflow;
        }
        QVERIFY2(raised, qPrintable(QString("grade %1 term %2").arg(c.grade).arg(c.term)));
        QCOMPARE(getBlock(*util_), start);  // nothing copied
    }
    // 255 and 0 are the bounds of the range, and both are stored as given.
    Block edge = start;
    edge[Grade] = 255;
    edge[Term] = 0;
    setBlock(*util_, edge);
    QCOMPARE(getBlock(*util_), edge);
}

void GuideFormsTest::nobodyToAnswerEndsTheGuide() {
    // With a display the page would wait for a real user, so the test runs only headless.
    if (!gui::IsHeadless()) QSKIP("a display is there: the page would wait for a user");
    writeBook({vcard("Lee", "lee@example.org")});
    // With nobody to answer, page 1 returns 0, which ends the guide.
    QCOMPARE(util_->ShowGuide1(list_.get(), this), int16_t(0));
    // Lee is not added, because nobody went on from the page.
    QCOMPARE(friendsOf(*list_), QStringList{});
}

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(GuideFormsTest)
#include "guide_forms_qtest.moc"
