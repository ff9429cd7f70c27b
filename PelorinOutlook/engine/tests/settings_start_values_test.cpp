// Tests put every setting back to its start value with one call.
#include <gtest/gtest.h>

#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/settings_start_values.h"

namespace {

using namespace engine;

// One setting of each kind is changed: switches, numbers, text, a date, and globals outside the
// Option_ set. A single RestoreSettingsStartValues call must bring back every initialiser:
// switches True, port 25, empty texts and an invalid date.
TEST(SettingsStartValuesTest, EverySettingKindComesBackToItsInitialiser) {
    Option_Filter_Use = vb::False;
    Option_SFilter_Japanese = vb::False;
    Option_Mail_Port = 587;
    Option_Mail_Smtp = QStringLiteral("smtp.example.com");
    Option_Folder_Day = QDateTime::currentDateTime();
    FriendListUse = vb::False;
    SpamMailPath = QStringLiteral("/tmp/SpamMail.msg");

    RestoreSettingsStartValues();

    EXPECT_EQ(Option_Filter_Use, vb::True);
    EXPECT_EQ(Option_SFilter_Japanese, vb::True);
    EXPECT_EQ(Option_Mail_Port, 25);
    EXPECT_TRUE(Option_Mail_Smtp.isEmpty());
    EXPECT_FALSE(Option_Folder_Day.isValid());
    EXPECT_EQ(FriendListUse, vb::True);
    EXPECT_TRUE(SpamMailPath.isEmpty());
}

}  // namespace
