/*
 * Checks PelorinEmail, a store of address entries kept in a binary file: a header of two
 * little-endian 32-bit longs (the first must be zero, the second is the last index handed out),
 * then 109-byte records of a 4-byte index, a 1-byte flag, a 100-byte text field and a 4-byte
 * count. Each test writes hand-made bytes with the record_bytes helpers, loads them through the
 * fixture's open, walks the entries with MoveFirst and GetNextData, and compares what a save
 * writes byte for byte. Every message box a step shows must first be scripted with boxes.expect,
 * and TearDown fails the test on any mismatch the scripted boxes recorded. A damaged file is moved
 * aside under a name matching "*.damaged-*".
 */
#include "PelorinCommon/pelorin_email.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "PelorinCommon/tests/record_bytes.h"
#include "platform/core/codepage.h"
#include "platform/gui/message_box_service.h"

using namespace testbytes;

namespace {

// Load and save box prompts start with the file's path followed by one of these texts; a damaged
// load goes on with more text after it.
const QString kLoadError = QStringLiteral("파일을 로드하는데 에러가 발생했습니다.");
const QString kSaveError = QStringLiteral("파일을 저장하는데 에러가 발생했습니다.");

// A first long of 0 marks a sound file and any other value is damage; the second long is the last
// index issued, so header(41) makes the next new entry index 42.
QByteArray header(int32_t lastIndex) {
    return le32(0) + le32(lastIndex);
}

// One 109-byte record; the 100-byte text field holds 50 UTF-16 characters.
QByteArray record(int32_t index, uint8_t flag, const QString& email, int32_t count) {
    return le32(index) + byte(flag) + text(email, 100) + le32(count);
}

// One walked entry as the cursor publishes it: number is its position in the store, index the id
// kept in the file, and del is vb::True once deleted. The defaulted == lets whole vectors be
// compared.
struct Entry {
    int16_t number;
    int32_t index;
    uint8_t flag;
    QString email;
    int32_t count;
    int16_t del;
    bool operator==(const Entry&) const = default;
};

// Lets gtest print an Entry in failure messages.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << e.number << "," << e.index << "," << int(e.flag) << "," << e.email.toStdString()
        << "," << e.count << "," << e.del << "}";
}

// Rewinds, then collects every entry GetNextData steps onto, deleted ones included, until it
// returns vb::False; afterwards the cursor rests on the last entry.
std::vector<Entry> walk(PelorinEmail& store) {
    std::vector<Entry> entries;
    store.MoveFirst();
    while (store.GetNextData()) {
        entries.push_back({store.Filter_Number(), store.Filter_Index(), store.Filter_Flag(),
                           store.Filter_Email(), store.Filter_Count(), store.Filter_Del()});
    }
    return entries;
}

class PelorinEmailTest : public ::testing::Test {
protected:
    // Joining the recorded mismatches into one string makes an empty string mean there were none,
    // and prints all of them when there were.
    void TearDown() override { EXPECT_EQ(boxes.failures().join("\n"), QString()); }

    // A store over `name` in the temporary folder, loaded from `bytes` (no file
    // when `bytes` is null).
    PelorinEmail& open(const QByteArray& bytes) {
        // A null QByteArray writes no file, while QByteArray("") writes a zero-length one, which
        // the damage cases treat as a damaged file.
        if (!bytes.isNull()) writeFile(path, bytes);
        // InitPelorinEmail must come before LoadEmailFile; the looping tests call open again on
        // the same store, so each load has to replace what the previous one left.
        store.InitPelorinEmail(path);
        store.LoadEmailFile();
        return store;
    }

    QTemporaryDir dir;
    // dir is declared before path, so the temporary folder exists when the path is built from it.
    QString path = dir.filePath("email.dat");
    gui::ScriptedMessageBoxes boxes;
    PelorinEmail store;
};

// The load alone writes the empty header: no save is called before the file is read back.
TEST_F(PelorinEmailTest, MissingFileLoadsEmptyAndLeavesAnEmptyList) {
    open(QByteArray());
    EXPECT_EQ(store.GetNextData(), vb::False);
    EXPECT_TRUE(walk(store).empty());
    // The file left behind holds an empty list, so that the next start does
    // not take it for a damaged one.
    EXPECT_EQ(readFile(path), header(0));
}

TEST_F(PelorinEmailTest, HeaderOnlyKeepsLastIndexForTheNextEntry) {
    open(header(41));
    EXPECT_TRUE(walk(store).empty());
    // The first entry of an empty list takes position 0 (as a refusal returns).
    EXPECT_EQ(store.AddEmailData("a@b.kr", 1, 0), 0);
    store.SaveEmailFile();
    // The header is rewritten with 42, the index the new entry took, and the record holds flag 1
    // and count 0.
    EXPECT_EQ(readFile(path), header(42) + record(42, 1, "a@b.kr", 0));
}

// Two bytes per character: 100 bytes hold exactly 50 characters and longer texts are cut, and a
// 0x0D byte that is only half of U+C30D does not end the text the way a whole carriage return
// does.
TEST_F(PelorinEmailTest, TextFieldsReadAndWriteByteForByte) {
    const QString fifty = QString("x").repeated(45) + "@a.kr";
    const QString fiftyOne = "y" + fifty;
    const QString hangul = QString("친구") + QChar(0xC30D) + "@메일.kr";  // U+C30D: bytes 0D C3
    struct Case {
        const char* name;
        QString stored;    // the text written to the hand-made file
        QString expected;  // the text loaded from it
        QByteArray field;  // the 100 bytes the store writes back
    };
    const Case cases[] = {
        {"50 characters fill the field with no padding", fifty, fifty, text(fifty, 100)},
        {"51 characters are cut to 50", fiftyOne, fiftyOne.left(50), text(fiftyOne, 100)},
        {"a 0x0D byte inside a syllable is text", hangul, hangul, text(hangul, 100)},
        {"a carriage return ends the text", "ab\rcd@x.kr", "ab", text("ab", 100)},
        {"an empty field", "", "", QByteArray(100, '\x0D')},
    };
    // Every case reopens the same store on a fresh file with last index 7 and one record of flag 1
    // and count 3, so only the text field varies.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(header(7) + record(7, 1, c.stored, 3));
        const std::vector<Entry> expected{{0, 7, 1, c.expected, 3, vb::False}};
        EXPECT_EQ(walk(store), expected);
        store.SaveEmailFile();
        // The expected field is built on its own, because after a carriage return or a cut the
        // saved text differs from the stored one; for the empty text it is 100 bytes of 0x0D.
        EXPECT_EQ(readFile(path), header(7) + le32(7) + byte(1) + c.field + le32(3));
    }
}

// Entries keep file order rather than index order, and negative counts, commas and Korean text
// come back unchanged, so the save reproduces the file exactly.
TEST_F(PelorinEmailTest, LoadsRecordsInFileOrderAndWritesThemBack) {
    const QByteArray file = header(90) + record(3, 1, "friend@a.kr", 0) +
                            record(90, 0, "@spam.example", -5) + record(12, 0, "김철수,x@y.kr", 77);
    open(file);
    const std::vector<Entry> expected{{0, 3, 1, "friend@a.kr", 0, vb::False},
                                      {1, 90, 0, "@spam.example", -5, vb::False},
                                      {2, 12, 0, "김철수,x@y.kr", 77, vb::False}};
    EXPECT_EQ(walk(store), expected);
    store.SaveEmailFile();
    EXPECT_EQ(readFile(path), file);
}

TEST_F(PelorinEmailTest, NonZeroFirstLongKeepsTheFileAsideBeforeASaveReplacesIt) {
    // Only the first long is wrong and the rest would be a sound file, yet none of it is loaded.
    const QByteArray damaged = le32(1) + le32(5) + record(5, 1, "a@b.kr", 0);
    boxes.expect(gui::vbOK, path + kLoadError);
    open(damaged);
    EXPECT_TRUE(walk(store).empty());
    store.SaveEmailFile();
    // Nothing from the damaged file is kept, not even its last index 5, so the save writes
    // header(0).
    EXPECT_EQ(readFile(path), header(0));
    const QStringList kept = QDir(dir.path()).entryList({"*.damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(dir.filePath(kept[0])), damaged);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].prompt.startsWith(path + kLoadError));
    // After the error text the prompt names where the damaged file was kept.
    EXPECT_TRUE(boxes.shown()[0].prompt.contains(dir.filePath(kept[0])));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("펠로린"));
    EXPECT_EQ(boxes.shown()[0].style, gui::vbOKOnly);
}

// Loading stops at the first bad record: the records before it are kept, the whole original is
// moved aside, one box names the kept copy, and the next save writes only what was kept.
TEST_F(PelorinEmailTest, DamagedFilesKeepTheirValidRecordsAndAreKeptAside) {
    const QByteArray valid = header(9) + record(3, 1, "friend@a.kr", 2) +
                             record(9, 0, QString("광고") + QChar(0xC30D) + "@스팸.kr", 0);
    QByteArray zeros(300, '\0');
    QByteArray random(3000, '\0');
    uint32_t state = 12345;
    // A fixed linear congruential sequence seeded with 12345, so the random tail is the same on
    // every run; the char cast keeps bits 16 to 23 of each state.
    for (char& b : random) b = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
    QByteArray badPadding = record(10, 1, "x@y.kr", 0);
    badPadding[4 + 1 + 20] = 'Z';  // inside the padding after the text
    struct Case {
        const char* name;
        QByteArray file;
        int kept;  // the valid records at the start of the file
    };
    // The flag-2 case also holds a sound record 11 after the bad one, and it is dropped too, which
    // shows that loading stops at a bad record rather than skipping it.
    const Case cases[] = {
        {"empty file", QByteArray(""), 0},
        {"shorter than the header", header(9).left(5), 0},
        {"cut in the middle of a record", valid + record(10, 1, "z@z.kr", 0).left(50), 2},
        {"one byte after the last record", valid + QByteArray(1, '\0'), 2},
        {"random bytes after valid records", valid + random, 2},
        {"zeros after valid records", valid + zeros, 2},
        {"a flag outside its table",
         valid + record(10, 2, "x@y.kr", 0) + record(11, 1, "v@w.kr", 0), 2},
        {"a control character in the text", valid + record(10, 1, "x\x01y@z.kr", 0), 2},
        {"a lone surrogate in the text", valid + record(10, 1, QString("x") + QChar(0xDC01), 0), 2},
        {"padding that is not padding", valid + badPadding, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the kept files of earlier cases, so exactly one is found for this case.
        for (const QString& old : QDir(dir.path()).entryList({"*.damaged-*"}, QDir::Files))
            QFile::remove(dir.filePath(old));
        boxes.expect(gui::vbOK, path + kLoadError);
        PelorinEmail& loaded = open(c.file);
        EXPECT_EQ(walk(loaded).size(), static_cast<size_t>(c.kept));
        // The damaged file is kept aside whole, and the box names it.
        const QStringList kept = QDir(dir.path()).entryList({"*.damaged-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(dir.filePath(kept[0])), c.file);
        // The damaged original is moved, so nothing stays at the path until the save writes it
        // again.
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_TRUE(boxes.shown().back().prompt.contains(dir.filePath(kept[0])));
        EXPECT_TRUE(boxes.shown().back().prompt.contains(QStringLiteral("손상")));
        // The save writes the valid records only.
        loaded.SaveEmailFile();
        // With two kept records the save equals valid, its header's last index 9 included; the
        // cases that keep none are not compared.
        if (c.kept == 2) EXPECT_EQ(readFile(path), valid);
        QFile::remove(path);
    }
}

TEST_F(PelorinEmailTest, EveryCharacterOfTheSystemCodePageLoadsWithoutComplaint) {
    // Every character that code page 949 can hold, 50 to an address, and
    // addresses with tabs, full fields and an empty field: nothing is damaged.
    QString all;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x41; trail <= 0xFE; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const QString c = QString::fromStdString(platform::codepage::cp949ToUtf8(bytes));
            // Pairs that do not convert to one character, or that come back as U+FFFD or '?', are
            // left out.
            if (c.size() == 1 && c != QChar(0xFFFD) && c != u'?') all += c;
        }
    }
    for (int c = 0x20; c < 0x7F; ++c) all += QChar(c);
    ASSERT_GT(all.size(), 17000);
    PelorinEmail writer;
    writer.InitPelorinEmail(path);
    QByteArray created;
    for (qsizetype i = 0; i < all.size(); i += 50) {
        const QString text = all.mid(i, 50);
        // Chunks that trim to nothing are skipped because AddEmailData refuses blanks.
        if (!vb::Trim(text).isEmpty())
            ASSERT_GE(writer.AddEmailData(text, static_cast<uint8_t>(i % 2), 1), 0);
    }
    writer.AddEmailData("tab\there@a.kr", 1, 0);
    // A surrogate pair cut by the field's width.
    writer.AddEmailData(QString("x").repeated(49) + QString::fromUtf8("\xF0\x9F\x98\x80"), 1, 0);
    writer.SaveEmailFile();
    // A null array leaves the writer's file in place for the fixture's store to load.
    PelorinEmail& loaded = open(QByteArray());
    EXPECT_EQ(loaded.DataCount(), writer.DataCount());
    for (int16_t n = 0; n < writer.DataCount(); ++n)
        ASSERT_EQ(loaded.DataAt(n).Email, writer.DataAt(n).Email.left(50)) << n;
}

// A folder at the path fails both the load and the save, each with its own box scripted in order,
// and the folder is left standing.
TEST_F(PelorinEmailTest, AFolderInPlaceOfTheFileShowsLoadAndSaveErrors) {
    path = dir.filePath("folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    boxes.expect(gui::vbOK, path + kLoadError);
    boxes.expect(gui::vbOK, path + kSaveError);
    open(QByteArray());
    store.AddEmailData("a@b.kr", 1, 0);
    store.SaveEmailFile();
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// Only one box is scripted for three failing saves, so a second box would be recorded as a
// mismatch.
TEST_F(PelorinEmailTest, SavesThatKeepFailingAreToldOnceUntilOneSucceeds) {
    open(QByteArray());
    store.AddEmailData("a@b.kr", 1, 0);
    // The load wrote an empty file here, which must go before a folder of the same name can be
    // made.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(path).fileName()));
    boxes.expect(gui::vbOK, path + kSaveError);
    for (int i = 0; i < 3; ++i) store.SaveEmailFile();
    EXPECT_TRUE(boxes.failures().isEmpty()) << boxes.failures().join(u'\n').toStdString();

    // Saved once, a later failure is told again.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QFileInfo(path).fileName()));
    // This save succeeds, so the next failure shows its box again.
    store.SaveEmailFile();
    EXPECT_TRUE(QFileInfo(path).isFile());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(path).fileName()));
    boxes.expect(gui::vbOK, path + kSaveError);
    store.SaveEmailFile();
}

// A refusal returns 0 and an accepted entry returns its position. Texts are compared exactly as
// given, letter case and spaces included, and only against live entries of the same flag; with
// three loaded entries, one of them deleted, the accepted ones take positions 3 to 6.
TEST_F(PelorinEmailTest, AddRefusesBlanksAndLiveDuplicatesOfTheSameKind) {
    open(header(3) + record(1, 1, "a@b.kr", 0) + record(2, 0, "s@p.kr", 0) +
         record(3, 1, "gone@b.kr", 0));
    ASSERT_EQ(store.DelEmailDataByIndex(3), vb::True);
    struct Case {
        QString email;
        uint8_t flag;
        int16_t result;  // 0: refused
    };
    const Case cases[] = {
        {"a@b.kr", 1, 0},     // the same friend
        {"   ", 1, 0},        // blank
        {"", 0, 0},           // empty
        {"A@b.kr", 1, 3},     // letter case differs
        {"a@b.kr", 0, 4},     // the same address as a spammer
        {" a@b.kr", 1, 5},    // not trimmed: a different text
        {"gone@b.kr", 1, 6},  // equal to a deleted entry
        {"s@p.kr", 0, 0},     // the same spammer
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.AddEmailData(c.email, c.flag, 9), c.result) << c.email.toStdString();
    }
    // Added entries get fresh indexes after the stored last index.
    const std::vector<Entry> entries = walk(store);
    // Seven entries: three loaded and four accepted, whose indexes run from 4 to 7 after the
    // stored last index 3, while the deleted entry keeps position 2.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[3], (Entry{3, 4, 1, "A@b.kr", 9, vb::False}));
    EXPECT_EQ(entries[6], (Entry{6, 7, 1, "gone@b.kr", 9, vb::False}));
    EXPECT_EQ(entries[2].del, vb::True);  // deleted entries are still walked
}

// Number 2 equals the count of two entries, so it is refused with vb::False rather than raising
// error 9, which is raised only for positions outside the 51 slots. The expected list shows that
// the edits also set the flag, and that entry 1 ends live with count -1.
TEST_F(PelorinEmailTest, EditsByNumberAndByIndex) {
    open(header(2) + record(1, 1, "a@b.kr", 10) + record(2, 0, "s@p.kr", 20));
    EXPECT_EQ(store.EditEmailDataByNumber(2, "new@b.kr", 1, 0), vb::False);  // = count
    EXPECT_EQ(store.EditEmailDataByNumber(-1, "new@b.kr", 1, 0), vb::False);
    EXPECT_EQ(store.EditEmailDataByNumber(0, "  ", 0, 0), vb::False);
    EXPECT_EQ(store.EditEmailDataByNumber(0, "c@d.kr", 0, -1), vb::True);  // keeps the count
    EXPECT_EQ(store.EditEmailDataByIndex(99, "x@y.kr", 1, 5), vb::True);   // unknown: no change
    EXPECT_EQ(store.EditEmailDataByIndex(2, "", 1, 5), vb::False);
    ASSERT_EQ(store.DelEmailDataByNumber(1), vb::True);
    EXPECT_EQ(store.EditEmailDataByIndex(2, "t@p.kr", 0, -1), vb::True);  // revives, stores -1
    const std::vector<Entry> expected{{0, 1, 0, "c@d.kr", 10, vb::False},
                                      {1, 2, 0, "t@p.kr", -1, vb::False}};
    EXPECT_EQ(walk(store), expected);
}

// Deleting position 0 drops index 4 from the saved file, but the header keeps 5; once reloaded, a
// new entry takes position 1 and index 6.
TEST_F(PelorinEmailTest, DeletedEntriesLeaveTheFileButNotTheLastIndex) {
    open(header(5) + record(4, 1, "a@b.kr", 1) + record(5, 0, "s@p.kr", 2));
    EXPECT_EQ(store.DelEmailDataByNumber(0), vb::True);
    EXPECT_EQ(store.SetCountByNumber(1, -3), vb::True);
    store.SaveEmailFile();
    EXPECT_EQ(readFile(path), header(5) + record(5, 0, "s@p.kr", -3));

    PelorinEmail reloaded;
    reloaded.InitPelorinEmail(path);
    reloaded.LoadEmailFile();
    EXPECT_EQ(walk(reloaded), (std::vector<Entry>{{0, 5, 0, "s@p.kr", -3, vb::False}}));
    EXPECT_EQ(reloaded.AddEmailData("a@b.kr", 1, 0), 1);
    EXPECT_EQ(walk(reloaded).back().index, 6);
}

TEST_F(PelorinEmailTest, CursorWalksAndCountsHits) {
    PelorinEmail fresh;
    EXPECT_EQ(fresh.GetNextData(), vb::False);  // empty, never initialised
    open(header(2) + record(1, 1, "a@b.kr", 0) + record(2, 0, "s@p.kr", 5));
    store.MoveFirst();
    ASSERT_EQ(store.GetNextData(), vb::True);
    ASSERT_EQ(store.GetNextData(), vb::True);
    // Each call adds 1 to the current entry's count, so 5 becomes 7.
    store.AddCurrentCount();
    store.AddCurrentCount();
    EXPECT_EQ(store.GetNextData(), vb::False);
    EXPECT_EQ(store.Filter_Number(), 1);  // unchanged by the failed step
    EXPECT_EQ(walk(store)[1].count, 7);
}

TEST_F(PelorinEmailTest, PositionsOutsideTheArrayAreRunTimeErrors) {
    open(QByteArray());
    // Returns the number of the vb::Error a call throws, or 0 when the call returns normally.
    const auto errorNumber = [](auto&& call) {
        try {
            call();
        } catch (const vb::Error& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorNumber([&] { store.DelEmailDataByNumber(51); }), 9);
    EXPECT_EQ(errorNumber([&] { store.SetCountByNumber(-1, 0); }), 9);
    store.MoveFirst();
    // Right after MoveFirst the cursor stands on no slot, so counting a hit there raises 9.
    EXPECT_EQ(errorNumber([&] { store.AddCurrentCount(); }), 9);
    // Inside the 51 initial slots a position is accepted, as the callers rely on.
    EXPECT_EQ(errorNumber([&] { store.DelEmailDataByNumber(50); }), 0);
}

// Positions are 16-bit: 32766 loaded entries take positions 0 to 32765, the next add takes 32766,
// and the add after it returns -1, leaving 32767 entries.
TEST_F(PelorinEmailTest, GrowsPastTheInitialSlotsUpToThe16BitCount) {
    QByteArray file = header(32766);
    for (int i = 1; i <= 32766; ++i) file += record(i, 0, QString::number(i) + "@b.kr", 0);
    open(file);
    EXPECT_EQ(store.AddEmailData("last@b.kr", 1, 0), 32766);
    EXPECT_EQ(store.AddEmailData("full@b.kr", 1, 0), -1);
    EXPECT_EQ(walk(store).size(), 32767u);
    store.SaveEmailFile();
    // The saved header's last index is 32768, one more than the index 32767 of the last record
    // written.
    EXPECT_EQ(readFile(path), file.replace(4, 4, le32(32768)) + record(32767, 1, "last@b.kr", 0));
}

}  // namespace
