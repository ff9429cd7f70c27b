/*
 * Checks PelorinFilter, a store of filter rules kept in a binary file: a header of a 10-byte
 * version text and a 32-bit last index, then fixed records whose folder field is 60 bytes wide
 * when the version is "0" or empty and 200 bytes wide when it is "1". Tests build files from
 * FilterDataType values with recordBytes, load them through the fixture's open, walk the rules
 * with MoveFirst and GetNextData into published copies, and compare what a save writes byte for
 * byte. Loading rejects values outside their code tables and moves a damaged file aside under a
 * "*.damaged-*" name, and TearDown requires that every message box matched its script.
 */
#include "PelorinCommon/pelorin_filter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "PelorinCommon/tests/record_bytes.h"
#include "platform/gui/message_box_service.h"

using namespace testbytes;

namespace {

// Load and save box prompts begin with the path followed by one of these texts.
const QString kLoadError = QStringLiteral("파일을 로드하는데 에러가 발생했습니다.");
const QString kSaveError = QStringLiteral("파일을 저장하는데 에러가 발생했습니다.");

// Every field gets a distinct value inside its table, so a field that a load or save loses or
// swaps shows up in comparisons; Flag, Use and Expand are vb Booleans, -1 or 0.
FilterDataType rule(int32_t index, uint8_t filter, const QString& word) {
    FilterDataType r;
    r.Index = index;
    r.Filter = filter;
    r.Grade = 2;
    r.Property = "1,2";
    r.Word = word;
    r.Condition = 3;
    r.Property2 = "7";
    r.Word2 = "둘째";
    r.Condition2 = 4;
    r.Process = 1;
    r.Folder = "2";
    r.Comment = "설명";
    r.Flag = vb::True;
    r.Use = vb::False;
    r.Expand = vb::True;
    r.Count = 12;
    return r;
}

// The record as a file holds it, with a folder field of `folderWidth` bytes.
QByteArray recordBytes(const FilterDataType& r, int folderWidth) {
    // Fields follow the file's order, with Filter second, unlike the struct; Flag, Use and Expand
    // take 16 bits each. A record is 579 bytes with a 200-byte folder and 439 bytes with a 60-byte
    // one.
    return le32(r.Index) + byte(r.Filter) + byte(r.Grade) + text(r.Property, 40) +
           text(r.Word, 120) + byte(r.Condition) + text(r.Property2, 40) + text(r.Word2, 120) +
           byte(r.Condition2) + byte(r.Process) + text(r.Folder, folderWidth) +
           text(r.Comment, 40) + le16(r.Flag) + le16(r.Use) + le16(r.Expand) + le32(r.Count);
}

// The version takes 10 bytes, that is five UTF-16 characters, so a header is 14 bytes.
QByteArray header(const QString& version, int32_t lastIndex) {
    return text(version, 10) + le32(lastIndex);
}

// Every field the cursor publishes, for whole-record comparisons.
FilterDataType published(const PelorinFilter& s) {
    // The braces follow the struct's member order, which puts Filter and Del last.
    return FilterDataType{s.Filter_Index(),  s.Filter_Grade(),      s.Filter_Property(),
                          s.Filter_Word(),   s.Filter_Condition(),  s.Filter_Property2(),
                          s.Filter_Word2(),  s.Filter_Condition2(), s.Filter_Process(),
                          s.Filter_Folder(), s.Filter_Comment(),    s.Filter_Flag(),
                          s.Filter_Use(),    s.Filter_Expand(),     s.Filter_Count(),
                          s.Filter_Filter(), s.Filter_Del()};
}

// Collects every rule the cursor steps onto, deleted ones included.
std::vector<FilterDataType> walk(PelorinFilter& store) {
    std::vector<FilterDataType> rules;
    store.MoveFirst();
    while (store.GetNextData()) rules.push_back(published(store));
    return rules;
}

void expectSame(const FilterDataType& a, const FilterDataType& b) {
    // Comparing the bytes that a file with 200-byte folders would hold checks every stored field
    // at once; Del is not stored, so it is compared on its own.
    EXPECT_EQ(recordBytes(a, 200), recordBytes(b, 200));
    EXPECT_EQ(a.Del, b.Del);
}

// Returns the new rule's position.
int16_t add(PelorinFilter& s, const FilterDataType& r) {
    return s.AddFilterData(r.Filter, r.Grade, r.Property, r.Word, r.Condition, r.Property2, r.Word2,
                           r.Condition2, r.Process, r.Folder, r.Comment, r.Flag, r.Use, r.Expand,
                           r.Count);
}

int16_t sameAsInsert(PelorinFilter& s, const FilterDataType& r) {
    // Passes only the fields the duplicate test looks at, with Word before Property.
    return s.CheckSameInsertFilter(r.Filter, r.Word, r.Property, r.Property2, r.Word2, r.Expand,
                                   r.Condition, r.Condition2);
}

class PelorinFilterTest : public ::testing::Test {
protected:
    // An empty joined string means every box matched its script.
    void TearDown() override { EXPECT_EQ(boxes.failures().join("\n"), QString()); }

    PelorinFilter& open(const QByteArray& bytes) {
        // A null array writes no file; an empty but non-null one writes a zero-length file.
        if (!bytes.isNull()) writeFile(path, bytes);
        store.InitPelorinFilter(path);
        store.LoadFilterFile();
        return store;
    }

    QTemporaryDir dir;
    QString path = dir.filePath("filter.dat");
    gui::ScriptedMessageBoxes boxes;
    PelorinFilter store;
};

// With no file, the load itself writes a version "1" header with last index 0, and saving the
// empty store writes it unchanged.
TEST_F(PelorinFilterTest, MissingFileLoadsEmptyAndLeavesAnEmptyListOfVersionOne) {
    open(QByteArray());
    EXPECT_EQ(store.Filter_Version(), QStringLiteral("1"));
    EXPECT_TRUE(walk(store).empty());
    EXPECT_EQ(readFile(path), header("1", 0));
    store.SaveFilterFile();
    EXPECT_EQ(readFile(path), header("1", 0));
}

// A version field of padding alone marks an older file, not damage: no box is shown, the version
// reads empty, and the save writes "1".
TEST_F(PelorinFilterTest, AnEmptyVersionIsAnOlderFileAndSavesVersionOne) {
    open(header("", 0));
    EXPECT_EQ(store.Filter_Version(), QString());
    EXPECT_TRUE(walk(store).empty());
    store.SaveFilterFile();
    EXPECT_EQ(store.Filter_Version(), QStringLiteral("1"));
    EXPECT_EQ(readFile(path), header("1", 0));
}

// A valid start of two rules, index 3 and index 8 (the second with every optional field empty), is
// followed in each case by one kind of damage; loading keeps the rules before the first bad one.
TEST_F(PelorinFilterTest, DamagedFilesKeepTheirValidRulesAndAreKeptAside) {
    FilterDataType plain = rule(8, 0, "광고");
    plain.Property2 = "";
    plain.Word2 = "";
    plain.Condition2 = 0;
    plain.Folder = "";
    plain.Comment = "";
    plain.Expand = vb::False;
    const QByteArray valid =
        header("1", 9) + recordBytes(rule(3, 1, "회의"), 200) + recordBytes(plain, 200);
    QByteArray random(3000, '\0');
    uint32_t state = 777;
    // Linear congruential bytes from a fixed seed, the same on every run.
    for (char& b : random) b = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
    // Builds one otherwise valid rule at index 10 with a single field changed, so the case's name
    // describes its only fault.
    auto changed = [](auto change) {
        FilterDataType r = rule(10, 0, "w");
        change(r);
        return recordBytes(r, 200);
    };
    QByteArray badBoolean = recordBytes(rule(10, 0, "w"), 200);
    // Offset 569 is the 369 bytes of fields before Flag, leaving out the folder, plus the 200-byte
    // folder; 7 replaces the first of Flag's two bytes.
    badBoolean[200 + 369] = 7;  // Flag
    struct Case {
        const char* name;
        QByteArray file;
        int kept;
    };
    // The codes the next test uses are kind 0 to 1, grade 0 to 3, condition 0 to 11, process 0 to
    // 3 and property 1 to 24; each case below puts one field outside what loading accepts, and
    // control characters in the version reject the whole file.
    const Case cases[] = {
        {"empty file", QByteArray(""), 0},
        {"shorter than the header", header("1", 0).left(2), 0},
        {"cut in the middle of a record", valid + recordBytes(rule(10, 0, "w"), 200).left(300), 2},
        {"random bytes after valid rules", valid + random, 2},
        {"zeros after valid rules", valid + QByteArray(600, '\0'), 2},
        {"a kind outside its table", valid + changed([](FilterDataType& r) { r.Filter = 2; }), 2},
        {"a grade outside its table", valid + changed([](FilterDataType& r) { r.Grade = 4; }), 2},
        {"a condition outside its table",
         valid + changed([](FilterDataType& r) { r.Condition2 = 12; }), 2},
        {"a processing option outside its table",
         valid + changed([](FilterDataType& r) { r.Process = 9; }), 2},
        {"a property code outside its table",
         valid + changed([](FilterDataType& r) { r.Property = "2,25"; }), 2},
        {"a property list that is not codes",
         valid + changed([](FilterDataType& r) { r.Property2 = "x"; }), 2},
        {"a Boolean that is neither -1 nor 0", valid + badBoolean, 2},
        {"a control character in a word",
         valid + changed([](FilterDataType& r) { r.Word = QString("a") + QChar(0x1B); }), 2},
        {"control characters in the version", QByteArray("\x01\x00\x02\x00", 4) + valid.mid(4), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& old : QDir(dir.path()).entryList({"*.damaged-*"}, QDir::Files))
            QFile::remove(dir.filePath(old));
        boxes.expect(gui::vbOK, path + kLoadError);
        PelorinFilter& loaded = open(c.file);
        EXPECT_EQ(walk(loaded).size(), static_cast<size_t>(c.kept));
        const QStringList kept = QDir(dir.path()).entryList({"*.damaged-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(dir.filePath(kept[0])), c.file);
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_TRUE(boxes.shown().back().prompt.contains(dir.filePath(kept[0])));
        EXPECT_TRUE(boxes.shown().back().prompt.contains(QStringLiteral("손상")));
        loaded.SaveFilterFile();
        if (c.kept == 2) EXPECT_EQ(readFile(path), valid);
        QFile::remove(path);
        // A fresh store for each case, so nothing from the previous load carries over.
        store = PelorinFilter();
    }
}

TEST_F(PelorinFilterTest, EveryRuleTheEditorsAndTheOnlineListMakeLoadsWithoutComplaint) {
    // Every code of every table, empty optional fields, full-width texts and
    // Korean text: nothing of it is damaged.
    PelorinFilter writer;
    writer.InitPelorinFilter(path);
    // 24 properties by 12 conditions make 288 rules, with grade and process cycling through 0 to 3
    // and kind through 0 and 1.
    for (int property = 1; property <= 24; ++property) {
        for (int condition = 0; condition <= 11; ++condition) {
            const uint8_t process = static_cast<uint8_t>(condition % 4);
            const uint8_t grade = static_cast<uint8_t>(property % 4);
            // Even conditions fill the second half of a rule: a property list with spaces after
            // its commas, a 60-character second word that fills its 120 bytes, and a 112-character
            // folder that the 200-byte field cuts to 100; odd conditions leave these empty and
            // carry a comment instead. The Booleans are passed as bool, which works because any
            // non-zero value is stored as -1.
            const bool expand = condition % 2 == 0;
            writer.AddFilterData(static_cast<uint8_t>(property % 2), grade,
                                 QString::number(property) + (expand ? ",9, 14" : ""),
                                 QStringLiteral("단어%1\t漢字※").arg(condition),
                                 static_cast<uint8_t>(condition),
                                 expand ? QString::number(25 - property) : QString(),
                                 expand ? QString("둘").repeated(60) : QString(),
                                 expand ? static_cast<uint8_t>(11 - condition) : 0, process,
                                 expand ? QString("0123456789ABCDEF").repeated(7) : QString(),
                                 expand ? QString() : QStringLiteral("설명"), expand, !expand,
                                 expand, property * condition);
        }
    }
    writer.SaveFilterFile();
    PelorinFilter& loaded = open(QByteArray());
    ASSERT_EQ(loaded.DataCount(), writer.DataCount());
    // The loaded rules are saved and loaded again by a third store, so the store's own output
    // survives a second round as well.
    loaded.SaveFilterFile();
    PelorinFilter again;
    again.InitPelorinFilter(path);
    again.LoadFilterFile();
    EXPECT_EQ(again.DataCount(), writer.DataCount());
}

// A version "0" file loads with 60-byte folders and is saved as version "1" with 200-byte folders,
// keeping last index 9; U+C30D again checks that its 0x0D byte does not end the word.
TEST_F(PelorinFilterTest, VersionZeroFileWithNarrowFoldersIsWrittenBackAsVersionOne) {
    FilterDataType pass = rule(4, 1, QString("스팸") + QChar(0xC30D));  // U+C30D: bytes 0D C3
    pass.Folder = QString("0").repeated(30);                            // fills the 60 bytes
    FilterDataType block = rule(9, 0, "casino");
    block.Folder = "";
    block.Flag = vb::False;
    block.Use = vb::True;
    block.Expand = vb::False;
    block.Count = -2;
    open(header("0", 9) + recordBytes(pass, 60) + recordBytes(block, 60));

    EXPECT_EQ(store.Filter_Version(), QStringLiteral("0"));
    const std::vector<FilterDataType> rules = walk(store);
    ASSERT_EQ(rules.size(), 2u);
    expectSame(rules[0], pass);
    expectSame(rules[1], block);
    EXPECT_EQ(rules[0].Filter, 1);  // stored second in the record, last in memory

    store.SaveFilterFile();
    // Each saved record grows by 140 bytes, the difference between the two folder widths.
    EXPECT_EQ(readFile(path), header("1", 9) + recordBytes(pass, 200) + recordBytes(block, 200));

    // From now on a long folder EntryID survives a save and a load.
    const QString entryId = QString("0123456789ABCDEF").repeated(7).left(100);
    // The 104-character folder is cut to the 100 characters a 200-byte field holds, and count -1
    // keeps the stored 12.
    ASSERT_EQ(store.EditFilterDataByNumber(0, pass.Filter, pass.Grade, pass.Property, pass.Word,
                                           pass.Condition, pass.Property2, pass.Word2,
                                           pass.Condition2, pass.Process, entryId + "tail",
                                           pass.Comment, pass.Flag, pass.Use, pass.Expand, -1),
              vb::True);
    store.SaveFilterFile();
    PelorinFilter reloaded;
    reloaded.InitPelorinFilter(path);
    reloaded.LoadFilterFile();
    EXPECT_EQ(reloaded.Filter_Version(), QStringLiteral("1"));
    // Points the published fields at rule 0 without walking.
    reloaded.GetFilterByNumber(0);
    EXPECT_EQ(reloaded.Filter_Folder(), entryId);
    EXPECT_EQ(reloaded.Filter_Count(), pass.Count);
}

// An empty version reads folders 60 bytes wide, as version "0" does, so a 40-character folder
// written there loads as its first 30 characters.
TEST_F(PelorinFilterTest, OldFolderFieldsCutLongFolderIds) {
    FilterDataType r = rule(1, 0, "w");
    r.Folder = QString("F").repeated(40);
    QByteArray narrow = recordBytes(r, 60);  // only 30 characters fit
    open(header("", 1) + narrow);
    EXPECT_EQ(walk(store).at(0).Folder, QString("F").repeated(30));
}

// A version whose first unit is NUL is not the empty version of an older file: the whole file is
// refused, its well-formed rule included.
TEST_F(PelorinFilterTest, VersionStartingWithNulKeepsTheDamagedFileAsideAndStartsEmpty) {
    const QByteArray damaged =
        QByteArray(2, '\0') + text("", 8) + le32(3) + recordBytes(rule(3, 0, "w"), 60);
    boxes.expect(gui::vbOK, path + kLoadError);
    open(damaged);
    EXPECT_EQ(store.Filter_Version(), QString());
    EXPECT_TRUE(walk(store).empty());
    EXPECT_FALSE(QFileInfo::exists(path));
    // The user's rules are kept under a telling name that the box names.
    const QStringList kept = QDir(dir.path()).entryList({"*.damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(dir.filePath(kept[0])), damaged);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].prompt.contains(dir.filePath(kept[0])));
}

// Only the kind, the two words, the two property lists compared as exact text, expand and the two
// conditions decide a duplicate; grade, folder, comment, process, flag, use and count play no
// part.
TEST_F(PelorinFilterTest, DuplicateTestsCompareKindTextsExpandAndConditionsOnly) {
    open(QByteArray());
    const FilterDataType base = rule(0, 0, "Casino");
    ASSERT_EQ(add(store, base), 0);
    using Change = void (*)(FilterDataType&);
    struct Case {
        const char* name;
        Change change;
        int16_t same;
    };
    const Case cases[] = {
        {"grade", [](FilterDataType& r) { r.Grade = 0; }, vb::True},
        {"folder", [](FilterDataType& r) { r.Folder = "3"; }, vb::True},
        {"comment", [](FilterDataType& r) { r.Comment = "다른"; }, vb::True},
        {"process", [](FilterDataType& r) { r.Process = 3; }, vb::True},
        {"flag, use, count",
         [](FilterDataType& r) {
             r.Flag = vb::False;
             r.Use = vb::True;
             r.Count = 1;
         },
         vb::True},
        {"word letter case", [](FilterDataType& r) { r.Word = "casino"; }, vb::False},
        {"word trailing space", [](FilterDataType& r) { r.Word = "Casino "; }, vb::False},
        {"kind", [](FilterDataType& r) { r.Filter = 1; }, vb::False},
        {"property", [](FilterDataType& r) { r.Property = "1"; }, vb::False},
        {"second property", [](FilterDataType& r) { r.Property2 = "8"; }, vb::False},
        {"second word", [](FilterDataType& r) { r.Word2 = "셋째"; }, vb::False},
        {"expand", [](FilterDataType& r) { r.Expand = vb::False; }, vb::False},
        {"condition", [](FilterDataType& r) { r.Condition = 1; }, vb::False},
        {"second condition", [](FilterDataType& r) { r.Condition2 = 1; }, vb::False},
    };
    for (const Case& c : cases) {
        FilterDataType candidate = base;
        c.change(candidate);
        EXPECT_EQ(sameAsInsert(store, candidate), c.same) << c.name;
        // While editing rule 0 itself, only other rules count.
        EXPECT_EQ(store.CheckSameEditFilter(candidate.Filter, 0, candidate.Word, candidate.Property,
                                            candidate.Property2, candidate.Word2, candidate.Expand,
                                            candidate.Condition, candidate.Condition2),
                  vb::False)
            << c.name;
    }
    ASSERT_EQ(add(store, base), 1);  // the store itself accepts duplicates
    // Rule 1 now equals rule 0, so the edit check for rule 0 finds a duplicate.
    EXPECT_EQ(store.CheckSameEditFilter(base.Filter, 0, base.Word, base.Property, base.Property2,
                                        base.Word2, base.Expand, base.Condition, base.Condition2),
              vb::True);
    ASSERT_EQ(store.DelFilterDataByNumber(0), vb::True);
    // The second base rule has index 2 and the first index 1, since indexes in an empty store
    // start at 1.
    ASSERT_EQ(store.DelFilterDataByIndex(2), vb::True);
    // An unknown index reports vb::False rather than raising an error.
    EXPECT_EQ(store.DelFilterDataByIndex(2000), vb::False);
    EXPECT_EQ(sameAsInsert(store, base), vb::False);  // deleted rules do not count
}

// Edits keep each rule's index, 1 and 2. An edit by number with count -1 keeps the stored count,
// while an edit by index stores -1, and an unknown index returns vb::True without changing
// anything.
TEST_F(PelorinFilterTest, EditsKeepIdentityAndTheirCountRules) {
    open(QByteArray());
    FilterDataType first = rule(0, 0, "a");
    ASSERT_EQ(add(store, first), 0);
    ASSERT_EQ(add(store, rule(0, 1, "b")), 1);
    FilterDataType changed = rule(0, 1, "changed");
    changed.Flag = 5;  // any non-zero Boolean is stored as -1
    const auto edit = [&](int16_t number, const FilterDataType& r, int32_t count) {
        return store.EditFilterDataByNumber(
            number, r.Filter, r.Grade, r.Property, r.Word, r.Condition, r.Property2, r.Word2,
            r.Condition2, r.Process, r.Folder, r.Comment, r.Flag, r.Use, r.Expand, count);
    };
    EXPECT_EQ(edit(0, changed, -1), vb::True);
    EXPECT_EQ(store.EditFilterDataByIndex(2, changed.Filter, 0, "p", "by index", 0, "", "", 0, 0,
                                          "", "", 0, 0, 0, -1),
              vb::True);
    EXPECT_EQ(store.EditFilterDataByIndex(77, 0, 0, "", "x", 0, "", "", 0, 0, "", "", 0, 0, 0, 0),
              vb::True);
    const std::vector<FilterDataType> rules = walk(store);
    ASSERT_EQ(rules.size(), 2u);
    FilterDataType expected0 = changed;
    expected0.Index = 1;
    expected0.Flag = vb::True;
    expected0.Count = first.Count;  // -1 kept the hit counter
    expectSame(rules[0], expected0);
    EXPECT_EQ(rules[1].Index, 2);
    EXPECT_EQ(rules[1].Word, QStringLiteral("by index"));
    EXPECT_EQ(rules[1].Count, -1);  // by index, -1 is stored
}

// Rule 0 is deleted but still walked with Del set to vb::True. The hit on rule 1 raises its count
// from 12 to 13, the count set on the deleted rule is dropped with that rule when saving, and the
// header keeps last index 2.
TEST_F(PelorinFilterTest, WalkPublishesDeletedRulesAndCountsHits) {
    open(header("1", 2) + recordBytes(rule(1, 0, "a"), 200) + recordBytes(rule(2, 1, "b"), 200));
    store.DelFilterDataByNumber(0);
    store.MoveFirst();
    ASSERT_EQ(store.GetNextData(), vb::True);
    EXPECT_EQ(store.Filter_Del(), vb::True);
    ASSERT_EQ(store.GetNextData(), vb::True);
    store.AddCurrentCount();
    EXPECT_EQ(store.SetCountByNumber(0, -7), vb::True);
    EXPECT_EQ(store.GetNextData(), vb::False);
    EXPECT_EQ(store.Filter_Number(), 1);
    store.SaveFilterFile();  // the deleted rule is not written
    FilterDataType hit = rule(2, 1, "b");
    hit.Count = 13;
    EXPECT_EQ(readFile(path), header("1", 2) + recordBytes(hit, 200));
}

// Positions outside the 51 initial slots, 0 to 50, raise vb::Error 9 in every method that takes
// one, and so does counting a hit right after MoveFirst, before any step.
TEST_F(PelorinFilterTest, PositionsOutsideTheArrayAreRunTimeErrors) {
    open(QByteArray());
    const auto errorNumber = [](auto&& call) {
        try {
            call();
        } catch (const vb::Error& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorNumber([&] { store.GetFilterByNumber(51); }), 9);
    EXPECT_EQ(errorNumber([&] { store.DelFilterDataByNumber(-1); }), 9);
    EXPECT_EQ(errorNumber([&] { store.SetCountByNumber(60, 1); }), 9);
    EXPECT_EQ(errorNumber([&] {
                  store.EditFilterDataByNumber(51, 0, 0, "", "", 0, "", "", 0, 0, "", "", 0, 0, 0,
                                               0);
              }),
              9);
    store.MoveFirst();
    EXPECT_EQ(errorNumber([&] { store.AddCurrentCount(); }), 9);
}

// The load box holds only the path and the error text; the save box adds a label and the system's
// text for EISDIR, and the folder is left standing.
TEST_F(PelorinFilterTest, AFolderInPlaceOfTheFileShowsLoadAndSaveErrors) {
    path = dir.filePath("folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    boxes.expect(gui::vbOK, path + kLoadError);
    boxes.expect(gui::vbOK, path + kSaveError);
    open(QByteArray());
    store.SaveFilterFile();
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].prompt, path + kLoadError);
    // The save's box says why: a folder stands where the file goes.
    EXPECT_EQ(boxes.shown()[1].prompt, path + kSaveError + QStringLiteral(" 시스템 오류: ") +
                                           QString::fromLocal8Bit(std::strerror(EISDIR)));
    EXPECT_EQ(boxes.shown()[1].title, QStringLiteral("펠로린"));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

}  // namespace
