/*
 * Exercises the C-style exports around mail header records. MakeHeaderInfo reads a file into a
 * numbered record and returns its handle; GetHeader_DataSize and GetHeader_Data read named fields;
 * the CheckHeader_* functions match a pattern against one field; and ReleaseHeaderInfo frees a
 * slot. Records live in the process-wide HeaderTable singleton, which each test empties in SetUp
 * and TearDown, so a test's first handle is 1. Each test writes its mails into its own temporary
 * directory, which is removed afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/header/header_table.h"
#include "platform/testing/memory_cap.h"

namespace {

namespace fs = std::filesystem;

class HeaderExports : public testing::Test {
protected:
    void SetUp() override {
        pelorin::HeaderTable::Instance().ReleaseAll();
        std::string pattern = (fs::temp_directory_path() / "header-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern then names the directory it created.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        pelorin::HeaderTable::Instance().ReleaseAll();
        fs::remove_all(dir_);
    }
    std::string Write(const std::string& name, const std::string& content) {
        fs::path path = dir_ / name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    int32_t Make(const std::string& content) {
        // Every call overwrites the same mail.eml.
        return MakeHeaderInfo(Write("mail.eml", content).c_str());
    }

    fs::path dir_;
};

// The From display name is 12 bytes and its address 16, and the subject is 10 digits; these are
// the sizes the tests expect.
const char kMail[] =
    "From: \"Hong Gildong\" <hong@example.com>\r\n"
    "To: Kim <kim@example.com>\r\n"
    "Subject: 0123456789\r\n"
    "\r\n"
    "body\r\n";

TEST_F(HeaderExports, FieldSizesAndNamesIgnoringCase) {
    int32_t handle = Make(kMail);
    ASSERT_EQ(handle, 1);
    EXPECT_EQ(GetHeader_DataSize(handle, "FROMNAME"), 12);
    EXPECT_EQ(GetHeader_DataSize(handle, "fromEmail"), 16);
    EXPECT_EQ(GetHeader_DataSize(handle, "subject"), 10);
    EXPECT_EQ(GetHeader_DataSize(handle, "toname"), 0);  // only three fields are offered
}

TEST_F(HeaderExports, DataIsCopiedLikeStrncpy) {
    int32_t handle = Make(kMail);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetHeader_Data(handle, "Subject", buffer, 5), 5);
    // Only 5 bytes are written, so the sixth still holds the '#' fill.
    EXPECT_EQ(std::string(buffer, 6), "01234#");  // no terminator added

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetHeader_Data(handle, "fromname", buffer, 16), 12);
    // A shorter field is padded with zero bytes up to the buffer size, and the return value is the
    // field's length, 12.
    EXPECT_EQ(std::string(buffer, 16), std::string("Hong Gildong\0\0\0\0", 16));

    // A field exactly as long as the buffer fills it with no terminator, so the comparison takes
    // exactly 16 bytes.
    EXPECT_EQ(GetHeader_Data(handle, "FromEmail", buffer, 16), 16);
    EXPECT_EQ(std::string(buffer, 16), "hong@example.com");
}

TEST_F(HeaderExports, BadHandlesAndPointersGiveZero) {
    int32_t handle = Make(kMail);
    char buffer[8] = {};
    // 0, 500, -1 and 100000 lie outside the 1 to 499 handles, and 2 was never filled because only
    // handle 1 exists.
    for (int32_t bad : {0, 500, -1, 2, 100000}) {
        EXPECT_EQ(GetHeader_DataSize(bad, "subject"), 0) << bad;
        EXPECT_EQ(GetHeader_Data(bad, "subject", buffer, 8), 0) << bad;
        EXPECT_EQ(ReleaseHeaderInfo(bad), 0) << bad;
    }
    EXPECT_EQ(GetHeader_DataSize(handle, nullptr), 0);
    EXPECT_EQ(GetHeader_Data(handle, nullptr, buffer, 8), 0);
    EXPECT_EQ(GetHeader_Data(handle, "subject", nullptr, 8), 0);
    EXPECT_EQ(GetHeader_Data(handle, "subject", buffer, 0), 0);
    EXPECT_EQ(GetHeader_Data(handle, "subject", buffer, -5), 0);
    EXPECT_EQ(GetHeader_Data(handle, "unknown", buffer, 8), 0);
    EXPECT_EQ(GetHeader_DataSize(handle, "subject"), 10);  // the record is untouched
}

TEST_F(HeaderExports, FilesThatCannotBeRead) {
    // A null path, a missing file and a directory each give -1.
    EXPECT_EQ(MakeHeaderInfo(nullptr), -1);
    EXPECT_EQ(MakeHeaderInfo((dir_ / "missing.eml").c_str()), -1);
    EXPECT_EQ(MakeHeaderInfo(dir_.c_str()), -1);
    // Failures leave no slot taken; an empty file still gives an empty record.
    int32_t handle = Make("");
    EXPECT_EQ(handle, 1);
    EXPECT_EQ(GetHeader_DataSize(handle, "subject"), 0);
    // The earlier failures took no slot, so the empty file got 1 and this mail gets 2; a file
    // without a header section still yields a record.
    EXPECT_EQ(MakeHeaderInfo(Write("body-only", "no header here\r\n").c_str()), 2);
}

// A mail file whose header never ends (a sparse file of gigabytes without an
// empty line) gives a record of the header lines within the limit, which the
// exports read as any other; the cap makes a whole read fail here (no handle)
// instead of exhausting the machine.
TEST_F(HeaderExports, AHeaderThatNeverEndsGivesTheRecordOfItsLinesWithinTheLimit) {
    // Dropping the last 8 bytes ("\r\nbody\r\n") leaves the three header lines with no empty line
    // after them. resize_file then pads the file with zeros to 6 GiB.
    const std::string path = Write("endless.eml", std::string(kMail, std::strlen(kMail) - 8));
    fs::resize_file(path, uintmax_t(6) << 30);
    testsupport::MemoryCap cap(std::size_t(256) << 20);
    const int32_t handle = MakeHeaderInfo(path.c_str());
    ASSERT_GE(handle, 1);
    EXPECT_EQ(GetHeader_DataSize(handle, "fromname"), 12);
    char buffer[16] = {};
    EXPECT_EQ(GetHeader_Data(handle, "subject", buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "0123456789");
}

TEST_F(HeaderExports, TableHolds499RecordsAndReusesTheLowestSlot) {
    std::string path = Write("mail.eml", kMail);
    // Handles run from 1 to 499, so the next request fails with -1.
    for (int32_t expected = 1; expected <= 499; ++expected)
        ASSERT_EQ(MakeHeaderInfo(path.c_str()), expected);
    EXPECT_EQ(MakeHeaderInfo(path.c_str()), -1);

    EXPECT_EQ(ReleaseHeaderInfo(7), 0);
    EXPECT_EQ(ReleaseHeaderInfo(3), 0);
    EXPECT_EQ(GetHeader_DataSize(3, "subject"), 0);
    // The lowest free slot is handed out first, so 3 comes back before 7 even though 7 was
    // released first.
    EXPECT_EQ(MakeHeaderInfo(path.c_str()), 3);
    EXPECT_EQ(MakeHeaderInfo(path.c_str()), 7);
    EXPECT_EQ(MakeHeaderInfo(path.c_str()), -1);
}

TEST_F(HeaderExports, UnloadReleasesEveryOpenRecord) {
    std::string path = Write("mail.eml", kMail);
    for (int i = 0; i < 7; ++i) MakeHeaderInfo(path.c_str());
    pelorin::HeaderTable::Instance().ReleaseAll();  // what the table's destructor does
    // After ReleaseAll every handle from 0 to 499 finds nothing, and numbering starts over at 1.
    for (int32_t handle = 0; handle < 500; ++handle)
        ASSERT_EQ(pelorin::HeaderTable::Instance().Find(handle), nullptr);
    EXPECT_EQ(MakeHeaderInfo(path.c_str()), 1);
}

TEST_F(HeaderExports, CheckHeaderComparesTheRightField) {
    int32_t handle = Make(kMail);
    using Check = int32_t (*)(int32_t, char*, int32_t);
    struct Case {
        Check check;
        std::string pattern;
        int32_t mode;
        int32_t expected;
    } cases[] = {
        {CheckHeader_FromName, "gildong", 1, 1},
        {CheckHeader_FromName, "hong@", 1, 0},
        {CheckHeader_FromEmail, "HONG@EXAMPLE.COM", 2, 1},
        {CheckHeader_ToName, "kim", 2, 1},
        {CheckHeader_ToEmail, "^kim@.*\\.com$", 4, 1},
        {CheckHeader_Subject, "345", 1, 1},
        {CheckHeader_Subject, "", 3, 0},
    };
    for (Case& c : cases) {
        // Mode 1 finds "gildong" in the display name but not "hong@", which appears only in the
        // address, so the right field is being compared.
        EXPECT_EQ(c.check(handle, c.pattern.data(), c.mode), c.expected) << c.pattern;
        // handle + 1 is in range but unfilled, since only one record exists.
        for (int32_t bad : {0, 500, handle + 1})
            EXPECT_EQ(c.check(bad, c.pattern.data(), c.mode), 0) << bad;
        EXPECT_EQ(c.check(handle, nullptr, c.mode), 0);
    }
}

TEST_F(HeaderExports, ContainsModeLowersTheStoredField) {
    int32_t handle = Make(kMail);
    char pattern[] = "GILDONG";
    // Mode 1 lowers both the caller's pattern and the stored field in place, so the later copy
    // returns the lowered name.
    EXPECT_EQ(CheckHeader_FromName(handle, pattern, 1), 1);
    EXPECT_STREQ(pattern, "gildong");
    char buffer[16] = {};
    GetHeader_Data(handle, "fromname", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "hong gildong");
}

}  // namespace
