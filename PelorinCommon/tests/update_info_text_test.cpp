// The update-info text: which texts give a notice key and a latest version.
#include "PelorinCommon/update_info_text.h"

#include <gtest/gtest.h>

namespace {

// The name labels failures; the notice key and the version are compared only when taken is true.
struct Case {
    const char* name;
    QString text;
    bool taken;
    QString noticeKey;
    QString latestVersion;
};

// From the cases: the first line must be exactly "[PELORIN]", lines must end in CRLF, at least
// four lines are needed with any after the fourth ignored, the third must start with
// kUpdateInfoSecondNoticeWord, a value may follow "=" or ":" or be empty, and too-long values
// reject the whole text.
TEST(UpdateInfoText, TakesBothValuesOnlyWhenAllFourLinesMatch) {
    const QString third = kUpdateInfoSecondNoticeWord + "=7";
    const Case cases[] = {
        {"plain", "[PELORIN]\r\nMEMBER_NOTICE=20\r\n" + third + "\r\nOUTLOOK=2.1.0", true, "20",
         "2.1.0"},
        {"further lines ignored",
         "[PELORIN]\r\nMEMBER_NOTICE:20\r\n" + third + "\r\nOUTLOOK:2\r\nX", true, "20", "2"},
        {"empty values", "[PELORIN]\r\nMEMBER_NOTICE\r\n" + third + "\r\nOUTLOOK", true, "", ""},
        {"first line in another case",
         "[pelorin]\r\nMEMBER_NOTICE=20\r\n" + third + "\r\nOUTLOOK=2", false, "", ""},
        {"three lines", "[PELORIN]\r\nMEMBER_NOTICE=20\r\n" + third, false, "", ""},
        {"third line missing its word", "[PELORIN]\r\nMEMBER_NOTICE=20\r\nNOTICE=1\r\nOUTLOOK=2",
         false, "", ""},
        {"LF only", "[PELORIN]\nMEMBER_NOTICE=20\n" + third + "\nOUTLOOK=2", false, "", ""},
        {"empty body", "", false, "", ""},
        {"64-character version",
         "[PELORIN]\r\nMEMBER_NOTICE=20\r\n" + third + "\r\nOUTLOOK=" + QString(64, u'9'), true,
         "20", QString(64, u'9')},
        // Values longer than any real one are never taken (nor stored).
        {"65-character version",
         "[PELORIN]\r\nMEMBER_NOTICE=20\r\n" + third + "\r\nOUTLOOK=" + QString(65, u'9'), false,
         "", ""},
        {"notice key of a million characters",
         "[PELORIN]\r\nMEMBER_NOTICE=" + QString(1000000, u'1') + "\r\n" + third + "\r\nOUTLOOK=2",
         false, "", ""},
    };
    for (const Case& c : cases) {
        const auto info = ParseUpdateInfoText(c.text);
        EXPECT_EQ(info.has_value(), c.taken) << c.name;
        // A wrong has_value is already reported above, and with no result there are no values to
        // check.
        if (!info || !c.taken) continue;
        EXPECT_EQ(info->NoticeKey, c.noticeKey) << c.name;
        EXPECT_EQ(info->LatestVersion, c.latestVersion) << c.name;
    }
}

// Strict comparison of character codes: "2.0.10" is not newer than "2.0.9" because '1' < '9', "2"
// beats "10" because '2' > '1', and any non-empty text is newer than "".
TEST(UpdateInfoText, NewerIsBinaryTextComparison) {
    EXPECT_TRUE(IsNewerVersion("2.1.0", "2.0.9"));
    EXPECT_FALSE(IsNewerVersion("2.0.10", "2.0.9"));  // text, not numbers
    EXPECT_TRUE(IsNewerVersion("2", "10"));
    EXPECT_FALSE(IsNewerVersion("2.0", "2.0"));
    EXPECT_FALSE(IsNewerVersion("", ""));
    EXPECT_FALSE(IsNewerVersion("", "1"));
    EXPECT_TRUE(IsNewerVersion("1", ""));
}

}  // namespace
