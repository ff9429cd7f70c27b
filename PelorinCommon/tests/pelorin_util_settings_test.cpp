// Settings values through PelorinUtil over a private registry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <string>

#include "PelorinCommon/pelorin_util.h"
#include "platform/core/codepage.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/vb/vb.h"

using namespace platform;

namespace {

// Per-user key that every PelorinUtil Get/Set*RegKey call in these tests reads and writes; raw()
// opens the same key directly to see the stored bytes.
const std::string kKey = "Software\\Pelorin20\\Outlook";
// Machine-hive key whose unnamed default value is the one GetDefaultMailName and
// SetDefaultMailName read and write, as the last test shows.
const std::string kMailKey = "SOFTWARE\\Clients\\Mail";

class PelorinUtilSettingsTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary home, so the first test can assert that the settings key
    // does not exist yet.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        paths::setHome(home.path().toStdString());
    }

    // The raw bytes and type of a stored value.
    static std::pair<DWORD, std::string> raw(const std::string& name) {
        // If the key cannot be opened, the result is REG_NONE with no bytes, which matches no
        // expected pair.
        HKEY key = 0;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {REG_NONE, {}};
        DWORD type = REG_NONE, size = 0;
        // The first query passes no buffer and only learns the type and byte size; the second
        // query fills a string of exactly that size.
        RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
        std::string bytes(size, '\0');
        RegQueryValueExA(key, name.c_str(), nullptr, &type,
                         reinterpret_cast<unsigned char*>(bytes.data()), &size);
        RegCloseKey(key);
        return {type, bytes};
    }

    // Declared before util, so util is destroyed first, while the directory still exists.
    QTemporaryDir home;
    PelorinUtil util;
};

TEST_F(PelorinUtilSettingsTest, FirstWriteCreatesTheKeyAndValuesReadBack) {
    ASSERT_FALSE(registry::readDword(HKEY_CURRENT_USER, kKey, "Option_Filter_Use"));
    EXPECT_EQ(util.SetBooleanRegKey("Option_Filter_Use", vb::True), vb::True);
    EXPECT_EQ(util.SetIntegerRegKey("Option_Update_Term", -1), vb::True);
    EXPECT_EQ(util.SetStringRegKey("Option_Folder_Name", QStringLiteral("스팸 편지함")), vb::True);

    // Stored forms: Boolean 1, Integer sign-extended, text in code page 949 with its NUL.
    EXPECT_EQ(raw("Option_Filter_Use"), std::make_pair(REG_DWORD, std::string("\1\0\0\0", 4)));
    EXPECT_EQ(raw("Option_Update_Term"), std::make_pair(REG_DWORD, std::string(4, '\xFF')));
    EXPECT_EQ(raw("Option_Folder_Name"),
              std::make_pair(REG_SZ, codepage::utf8ToCp949("스팸 편지함") + '\0'));

    // Each starting value differs from what the reads should give, so a read that left its
    // argument untouched would fail.
    int16_t flag = vb::False, term = 0;
    QString text = QStringLiteral("earlier");
    util.GetBooleanRegKey("Option_Filter_Use", flag);
    util.GetIntegerRegKey("Option_Update_Term", term);
    EXPECT_EQ(util.GetStringRegKey("Option_Folder_Name", text), vb::True);
    EXPECT_EQ(flag, vb::True);
    EXPECT_EQ(term, -1);
    EXPECT_EQ(text, QStringLiteral("스팸 편지함"));

    // Overwriting an existing value with False must also report True and read back as False.
    EXPECT_EQ(util.SetBooleanRegKey("Option_Filter_Use", vb::False), vb::True);
    util.GetBooleanRegKey("Option_Filter_Use", flag);
    EXPECT_EQ(flag, vb::False);
}

TEST_F(PelorinUtilSettingsTest, TextReadsWholeOnlyWhenItFitsTheBufferWithItsNul) {
    struct Case {
        int length;
        bool whole;
    };
    // The cases show a 200-byte read buffer: 199 bytes plus the NUL fit and read whole, while 200
    // or more read as empty text, and the call still returns True.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{199, true}, Case{200, false},
                         Case{201, false}, Case{4000, false}}) {
        const std::string stored(static_cast<size_t>(c.length), 'a');
        ASSERT_TRUE(registry::writeString(HKEY_CURRENT_USER, kKey, "Text", stored));
        QString text = QStringLiteral("earlier");
        EXPECT_EQ(util.GetStringRegKey("Text", text), vb::True) << c.length;
        EXPECT_EQ(text, c.whole ? QString::fromStdString(stored) : QString()) << c.length;
    }
    // A 199-byte text of two-byte characters ends mid-character at 200: it does not fit either.
    const QString hangul(100, QChar(0xAC00));
    util.SetStringRegKey("Hangul", hangul);
    QString text;
    util.GetStringRegKey("Hangul", text);
    EXPECT_EQ(text, QString());
    // 99 characters take 198 bytes in code page 949, 199 with the NUL, so they fit and read back
    // whole.
    util.SetStringRegKey("Hangul", hangul.left(99));
    util.GetStringRegKey("Hangul", text);
    EXPECT_EQ(text, hangul.left(99));
}

TEST_F(PelorinUtilSettingsTest, MissingValuesAndMissingKey) {
    // Without the key: text "" and False; Boolean and Integer keep the caller's defaults.
    QString text = QStringLiteral("default");
    // The defaults are not what any stored value in this test would produce, so a kept default is
    // easy to tell apart.
    int16_t flag = vb::True, number = 30;
    EXPECT_EQ(util.GetStringRegKey("Absent", text), vb::False);
    EXPECT_EQ(text, QString());
    util.GetBooleanRegKey("Absent", flag);
    util.GetIntegerRegKey("Absent", number);
    EXPECT_EQ(flag, vb::True);
    EXPECT_EQ(number, 30);

    // With the key but not the value: text "" with True (the default is not kept).
    util.SetBooleanRegKey("Other", vb::False);
    text = QStringLiteral("default");
    // The key now exists because of the write of "Other" just above, so the text read returns True
    // even though the value is missing.
    EXPECT_EQ(util.GetStringRegKey("Absent", text), vb::True);
    EXPECT_EQ(text, QString());
    util.GetBooleanRegKey("Absent", flag);
    util.GetIntegerRegKey("Absent", number);
    EXPECT_EQ(flag, vb::True);
    EXPECT_EQ(number, 30);

    // A value of the other type counts as missing.
    util.SetStringRegKey("Mixed", QStringLiteral("1"));
    util.GetBooleanRegKey("Mixed", flag);
    EXPECT_EQ(flag, vb::True);
    // Writing an Integer replaces the text value with a DWORD, which the text reader then treats
    // as missing.
    util.SetIntegerRegKey("Mixed", 7);
    text = QStringLiteral("default");
    util.GetStringRegKey("Mixed", text);
    EXPECT_EQ(text, QString());
}

TEST_F(PelorinUtilSettingsTest, StoredDwordsConvertOrOverflow) {
    struct Case {
        DWORD stored;
        int16_t boolean;
        bool overflow;
        int16_t integer;
    };
    // The Boolean is False only for 0. The Integer reads the DWORD as signed 32-bit and accepts
    // only -32768..32767: 0xFFFF8000 is -32768 and is taken, while 0xFFFF7FFF is -32769 and
    // overflows, as do 32768 and 0x80000000.
    const Case cases[] = {
        {0, vb::False, false, 0},
        {1, vb::True, false, 1},
        {5, vb::True, false, 5},
        {32767, vb::True, false, 32767},
        {0xFFFF8000u, vb::True, false, -32768},
        {0xFFFFFFFFu, vb::True, false, -1},
        {32768, vb::True, true, 0},
        {40000, vb::True, true, 0},
        {0xFFFF7FFFu, vb::True, true, 0},  // -32769
        {0x80000000u, vb::True, true, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(registry::writeDword(HKEY_CURRENT_USER, kKey, "Number", c.stored));
        // 99 is neither True nor False, so it shows whether the reader wrote anything.
        int16_t flag = 99;
        util.GetBooleanRegKey("Number", flag);
        EXPECT_EQ(flag, c.boolean) << c.stored;

        int16_t number = 123;
        if (c.overflow) {
            try {
                util.GetIntegerRegKey("Number", number);
                ADD_FAILURE() << c.stored << " read without an error";
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.number(), vb::kOverflow) << c.stored;
            }
            // On overflow the error is raised before the caller's variable is written.
            EXPECT_EQ(number, 123) << c.stored;
        } else {
            util.GetIntegerRegKey("Number", number);
            EXPECT_EQ(number, c.integer) << c.stored;
        }
    }
}

TEST_F(PelorinUtilSettingsTest, DefaultMailNameWithAndWithoutTheRightToChangeIt) {
    // No key yet: "" and setting changes nothing (the setter only opens the key).
    EXPECT_EQ(util.GetDefaultMailName(), QString());
    util.SetDefaultMailName(QStringLiteral("Pelorin Mail"));
    // An empty optional means the value was never created.
    EXPECT_FALSE(registry::readString(HKEY_LOCAL_MACHINE, kMailKey, ""));

    ASSERT_TRUE(registry::writeString(HKEY_LOCAL_MACHINE, kMailKey, "", "Pelorin Mail"));
    EXPECT_EQ(util.GetDefaultMailName(), QStringLiteral("Pelorin Mail"));
    util.SetDefaultMailName(QStringLiteral("Microsoft Outlook"));
    EXPECT_EQ(util.GetDefaultMailName(), QStringLiteral("Microsoft Outlook"));
    EXPECT_EQ(*registry::readString(HKEY_LOCAL_MACHINE, kMailKey, ""), "Microsoft Outlook");

    // A user who may not write the machine hive reads "" and changes nothing.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    // Opens the home directory to other users so the child, under the other user id, can still
    // reach the registry there.
    ASSERT_EQ(chmod(home.path().toLocal8Bit().constData(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 10 marks a failed switch of user, which is kept apart from the failed read
        // (1).
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        PelorinUtil limited;
        const bool emptyRead = limited.GetDefaultMailName().isEmpty();
        limited.SetDefaultMailName(QStringLiteral("Changed"));
        // _exit ends the forked copy without running the test process's exit handlers or stdio
        // flushing.
        _exit(emptyRead ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child's write was refused, so the value stays what the parent set.
    EXPECT_EQ(*registry::readString(HKEY_LOCAL_MACHINE, kMailKey, ""), "Microsoft Outlook");
}

}  // namespace
