// Settings: defaults of an empty key, a save/load round trip, values that
// cannot be used, the client-version flags and the warning-mail text file.
#include "engine_profile.h"

#include "platform/core/codepage.h"
#include "platform/core/registry.h"

namespace enginetest {
namespace {

using namespace engine;
namespace reg = platform::registry;

// An ASSERT inside a void helper only leaves the helper. The failure is still recorded, and the
// test goes on.
void putDword(const char* name, uint32_t value) {
    ASSERT_TRUE(reg::writeDword(platform::HKEY_CURRENT_USER, kSettingsKey, name, value));
}
void putText(const char* name, const std::string& value) {
    ASSERT_TRUE(reg::writeString(platform::HKEY_CURRENT_USER, kSettingsKey, name, value));
}
// An empty optional means the value is absent or could not be read as a DWORD.
std::optional<uint32_t> storedDword(const char* name) {
    return reg::readDword(platform::HKEY_CURRENT_USER, kSettingsKey, name);
}

// Every stored setting set to something other than its default.
void setNonDefaults() {
    Option_Filter_Use = vb::False;
    Option_Filter_NewGrade = 3;
    Option_Online_Use = vb::False;
    Option_OnlyFriend_Use = vb::True;
    Option_FriendPass_Use = vb::True;
    Option_Process_NewIndex = 2;
    Option_Spam_Read = vb::False;
    Option_Mail_Smtp = QStringLiteral("smtp.예제.kr");
    Option_Mail_Port = 2525;
    Option_Mail_Default = 0;
    Option_Warn_Inner = vb::False;
    Option_Mail_Ask = vb::False;
    Option_Folder_Manage = 1;
    Option_Folder_Level = 0;
    Option_Folder_Delete = vb::True;
    Option_Folder_Term = 9;
    Option_Folder_Day = QDateTime(QDate(2025, 4, 5), QTime(13, 10, 0));
    Option_ToFriend_Ask = vb::False;
    Option_ToFriend_Format = 1;
    Option_ToFriend_Name = vb::True;
    Option_ToSpammer_Ask = vb::False;
    Option_Filtering_Ask = vb::False;
    Option_Filtering_Folder = 1;
    Option_Filtering_Again = vb::True;
    Option_Filtering_SubFolder = vb::True;
    Option_Filtering_ReadMail = vb::False;
    Option_Filtering_Fast = vb::False;
    Option_ToBlock_Ask = vb::False;
    Option_ToBlock_Subject = vb::False;
    Option_ToBlock_Email = vb::True;
    Option_Notice_Popup = vb::False;
    Option_Update_Popup = vb::False;
    Option_NewMail_Ask = vb::False;
    Option_Guide_Ask = vb::False;
    Option_Filtering_AutoClose = vb::True;
    Option_Update_Term = 7;
    Option_Update_Check = QDateTime(QDate(2024, 12, 12), QTime(1, 2, 3));
    Option_Start_FriendForm = vb::True;
    Option_SFilter_NoKorean = vb::True;
    Option_SFilter_English = vb::True;
    Option_SFilter_Japanese = vb::False;
    Option_SFilter_Chinese = vb::False;
    Option_SFilter_FileExist = vb::True;
    Option_SFilter_Html = vb::True;
    Option_SFilter_NoSubject = vb::True;
    Option_SFilter_NoContent = vb::True;
    Option_SFilter_Exchange = vb::False;
    // The four list and rule switches, NewMailWatch and the ToSpammer values are never stored. The
    // tests below expect them to come back as their defaults after a reload.
    FriendListUse = SpammerListUse = BlockRuleUse = PassRuleUse = vb::False;
    NewMailWatch = vb::False;
    ToSpammerFormat = 1;
    ToSpammerName = vb::True;
}

// Everything that reaches the registry, as one comparable text.
QString snapshot() {
    // Each value is narrowed to int16_t and written in this fixed order, so vb::True shows as -1.
    // The order must match the expected text in EmptyKeyGivesTheDefaults. The SMTP text and both
    // dates follow, joined by single spaces.
    QStringList v;
    for (int16_t x : {Option_Filter_Use,
                      Option_Filter_NewGrade,
                      Option_Online_Use,
                      Option_OnlyFriend_Use,
                      Option_FriendPass_Use,
                      Option_Process_NewIndex,
                      Option_Spam_Read,
                      Option_Mail_Port,
                      Option_Mail_Default,
                      Option_Warn_Inner,
                      Option_Mail_Ask,
                      Option_Folder_Manage,
                      Option_Folder_Level,
                      Option_Folder_Delete,
                      Option_Folder_Term,
                      Option_ToFriend_Ask,
                      Option_ToFriend_Format,
                      Option_ToFriend_Name,
                      Option_ToSpammer_Ask,
                      Option_Filtering_Ask,
                      Option_Filtering_Folder,
                      Option_Filtering_Again,
                      Option_Filtering_SubFolder,
                      Option_Filtering_ReadMail,
                      Option_Filtering_Fast,
                      Option_ToBlock_Ask,
                      Option_ToBlock_Subject,
                      Option_ToBlock_Email,
                      Option_Notice_Popup,
                      Option_Update_Popup,
                      Option_NewMail_Ask,
                      Option_Guide_Ask,
                      Option_Filtering_AutoClose,
                      Option_Update_Term,
                      Option_Start_FriendForm,
                      Option_SFilter_NoKorean,
                      Option_SFilter_English,
                      Option_SFilter_Japanese,
                      Option_SFilter_Chinese,
                      Option_SFilter_FileExist,
                      Option_SFilter_Html,
                      Option_SFilter_NoSubject,
                      Option_SFilter_NoContent,
                      Option_SFilter_Exchange})
        v << QString::number(x);
    v << Option_Mail_Smtp << vb::DateToText(Option_Folder_Day)
      << vb::DateToText(Option_Update_Check);
    return v.join(u' ');
}

using SettingsTest = EngineProfile;

TEST_F(SettingsTest, EmptyKeyGivesTheDefaults) {
    const QDateTime now = vb::Now();
    // This covers only the 44 numbers and the separator after them. The two dates depend on the
    // clock and are checked separately against now.
    const QString expected =
        "-1 1 -1 0 0 0 -1 25 1 -1 -1 0 2 0 3 -1 0 0 -1 -1 0 0 0 -1 -1 -1 -1 0 -1 -1 -1 -1 0 1 0 "
        "0 0 -1 -1 0 0 0 0 -1 ";
    EXPECT_TRUE(snapshot().startsWith(expected)) << snapshot().toStdString();
    EXPECT_TRUE(Option_Mail_Smtp.isEmpty());
    // An empty key gives today as the folder date and a date two days back as the last update
    // check, each within five seconds.
    EXPECT_LE(std::abs(Option_Folder_Day.secsTo(now)), 5);
    EXPECT_LE(std::abs(Option_Update_Check.secsTo(vb::DateAdd("d", -2, now))), 5);
    for (int16_t s : {FriendListUse, SpammerListUse, BlockRuleUse, PassRuleUse, NewMailWatch})
        EXPECT_EQ(s, vb::True);
    EXPECT_EQ(ToSpammerFormat, 0);
    EXPECT_EQ(ToSpammerName, vb::False);
    EXPECT_TRUE(WarnMailSubject.isEmpty() && WarnMailBody.isEmpty());
}

TEST_F(SettingsTest, SavedSettingsLoadAgainAndUnstoredSwitchesReset) {
    setNonDefaults();
    const QString saved = snapshot();
    // Boolean values are read back from the raw registry, not through the engine, to check the
    // stored form.
    SaveOptions();
    // Booleans reach the registry as 1/0, texts in the system code page;
    // "Option_Folder_Make" is always 0.
    EXPECT_EQ(storedDword("Option_OnlyFriend_Use"), 1u);
    EXPECT_EQ(storedDword("Option_Filter_Use"), 0u);
    EXPECT_EQ(storedDword("Option_Folder_Make"), 0u);
    EXPECT_EQ(reg::readString(platform::HKEY_CURRENT_USER, kSettingsKey, "Option_Update_Check"),
              platform::codepage::utf8ToCp949(vb::DateToText(Option_Update_Check).toStdString()));

    // Defaults first, then a load, so every value in the snapshot must come from the registry. The
    // unstored switches set False above come back True.
    SetDefaultOptions();
    InitOptions(QStringLiteral("10.0.0.6626"));
    EXPECT_EQ(snapshot(), saved);
    for (int16_t s : {FriendListUse, SpammerListUse, BlockRuleUse, PassRuleUse, NewMailWatch})
        EXPECT_EQ(s, vb::True);
    EXPECT_EQ(ToSpammerFormat, 0);
    EXPECT_EQ(ToSpammerName, vb::False);
}

TEST_F(SettingsTest, UnusableStoredValuesKeepTheirDefaults) {
    // Each stored value here is out of range or unparsable. The loaders must keep the default:
    // Update_Term 1, Folder_Term 3 (70000 exceeds 32767) and the clock-based dates. Mail_Default
    // stays 1 although 0 is stored.
    putDword("Option_Update_Term", 0);
    putText("Option_Update_Check", "no date at all");
    putText("Option_Folder_Day", "2026-13-45");
    putDword("Option_Folder_Term", 70000);  // does not fit an Integer
    putDword("Option_Folder_Level", 1);     // read after the failing value before it
    putDword("Option_Mail_Port", 99999);    // ends the warning-mail load
    putDword("Option_Mail_Default", 0);
    // The three loaders are called directly so each one's handling of a bad value is checked
    // without the rest of InitOptions.
    LoadUIOptions();
    LoadFolderOptions();
    LoadWarnMailOptions();
    const QDateTime now = vb::Now();
    EXPECT_EQ(Option_Update_Term, 1);
    EXPECT_LE(std::abs(Option_Update_Check.secsTo(vb::DateAdd("d", -2, now))), 5);
    EXPECT_LE(std::abs(Option_Folder_Day.secsTo(now)), 5);
    EXPECT_EQ(Option_Folder_Term, 3);
    EXPECT_EQ(Option_Folder_Level, 1);
    EXPECT_EQ(Option_Mail_Port, 25);
    EXPECT_EQ(Option_Mail_Default, 1);
}

// 9.0.0.5414 and 9.0.0.6627 count as both old and secured, 9.0.0.2711 only as old, and 10.x and
// "8.5" as neither. Only on the secured old client does a stored process index of 1 come back as
// 0.
TEST_F(SettingsTest, HidingImagesIsRefusedOnlyOnTheSecuredOldClient) {
    struct Case {
        const char* version;
        bool old;
        bool secured;
        int16_t process;
    };
    const Case cases[] = {
        {"9.0.0.5414", true, true, 0},  {"9.0.0.6627", true, true, 0},
        {"9.0.0.2711", true, false, 1}, {"10.0.0.6626", false, false, 1},
        {"8.5", false, false, 1},
    };
    putDword("Option_Process_NewIndex", 1);
    for (const Case& c : cases) {
        // Each InitOptions call reads the registry again, so the stored index of 1 is loaded fresh
        // for every version.
        InitOptions(QString::fromLatin1(c.version));
        EXPECT_EQ(IsOutlook2000 != 0, c.old) << c.version;
        EXPECT_EQ(IsSecuredOutlook2000 != 0, c.secured) << c.version;
        EXPECT_EQ(Option_Process_NewIndex, c.process) << c.version;
    }
}

// The first line of the file is the subject and the rest is the body. On load every body line ends
// in CR LF, including a last line that had none, and empty lines are kept. The save must write
// back bytes that load to the same values.
TEST_F(SettingsTest, WarningTextFileReadsAndWritesInTheSystemCodePage) {
    struct Case {
        std::string file;
        QString subject;
        QString body;
    };
    const Case cases[] = {
        {"only subject\r\n", "only subject", ""},
        {"s\r\na\r\nb\r\n", "s", "a\r\nb\r\n"},
        {"s\r\na\r\n\r\nb", "s", "a\r\n\r\nb\r\n"},
        {platform::codepage::utf8ToCp949("경고 메일\r\n스팸을 보내지 마세요\r\n"), "경고 메일",
         "스팸을 보내지 마세요\r\n"},
    };
    for (const Case& c : cases) {
        writeBytes(WarnFilePath.toStdString(), c.file);
        // Stale values prove that a load overwrites both fields, including setting an empty body.
        WarnMailSubject = WarnMailBody = QStringLiteral("stale");
        LoadWarnMailOptions();
        EXPECT_EQ(WarnMailSubject, c.subject);
        EXPECT_EQ(WarnMailBody, c.body);
        SaveWarnMailOptions();
        WarnMailSubject = WarnMailBody = QString();
        LoadWarnMailOptions();
        EXPECT_EQ(WarnMailSubject, c.subject);
        EXPECT_EQ(WarnMailBody, c.body);
    }
    // A body without its last line end is written with one.
    WarnMailSubject = QStringLiteral("제목");
    WarnMailBody = QStringLiteral("줄 하나");
    SaveWarnMailOptions();
    EXPECT_EQ(readBytes(WarnFilePath.toStdString()),
              platform::codepage::utf8ToCp949("제목\r\n줄 하나\r\n"));

    // A missing file keeps what is in memory.
    fs::remove(WarnFilePath.toStdString());
    LoadWarnMailOptions();
    EXPECT_EQ(WarnMailSubject, QStringLiteral("제목"));
}

}  // namespace
}  // namespace enginetest
