/*
 * Loads and saves the add-in's options in the registry through one PelorinUtil, group by group.
 * Each group is a table of StoredValue entries that point at the global settings, so a single
 * table gives both its load and its save the same names and order. A load sets the group's
 * defaults and then reads each value, so a missing or failing value keeps its default. A save
 * hands the whole group, dates included, to one SetRegKeys call. The warning-mail subject and body
 * are kept in their own file beside the registry values.
 */
#include "PelorinOutlook/engine/settings.h"

#include <exception>
#include <utility>
#include <vector>

#include "PelorinCommon/pelorin_util.h"
#include "PelorinCommon/save_failures.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "PelorinOutlook/engine/system_text_file.h"
#include "platform/core/paths.h"
#include "platform/vb/vb.h"

namespace engine {
namespace {

// One registry value of a group: its name, kind and the setting it holds.
struct StoredValue {
    // Picks the reader and writer a value uses: Bool and Int go through number, and Text goes
    // through text.
    enum Kind { Bool, Int, Text };
    const char* name;
    Kind kind;
    // Exactly one of number and text is set, as the b, i and s makers below fill them.
    int16_t* number = nullptr;
    QString* text = nullptr;
};

// Bool kind: the value is read and written as a registry Boolean held in an int16_t setting.
StoredValue b(const char* name, int16_t& v) {
    return {name, StoredValue::Bool, &v};
}
StoredValue i(const char* name, int16_t& v) {
    return {name, StoredValue::Int, &v};
}
// Text kind: number stays null and text points at the setting.
StoredValue s(const char* name, QString& v) {
    return {name, StoredValue::Text, nullptr, &v};
}

// One PelorinUtil serves every read and write; it is made at the first use.
PelorinUtil& util() {
    static PelorinUtil instance;
    return instance;
}

// Reads one value into its setting; a missing value keeps the setting.
// Throws what the reader raises (an Integer out of range).
void readValue(const StoredValue& v) {
    switch (v.kind) {
        case StoredValue::Bool:
            util().GetBooleanRegKey(QString::fromLatin1(v.name), *v.number);
            break;
        case StoredValue::Int:
            util().GetIntegerRegKey(QString::fromLatin1(v.name), *v.number);
            break;
        case StoredValue::Text:
            util().GetStringRegKey(QString::fromLatin1(v.name), *v.text);
            break;
    }
}

// Each read on its own: a failing value keeps its default, the rest are read.
void readEach(std::vector<StoredValue> values) {
    // Takes the table by value, so a braced list of makers can be passed straight in, as
    // InitOptions does.
    for (const StoredValue& v : values) {
        try {
            readValue(v);
        } catch (const std::exception& e) {
            vb::recordError(e);
        }
    }
}

// A group's values in one change of the registry: a kill or a full disk
// leaves all of them or none, and the group costs one flush of the disk.
// A failure is told with its cause (save_failures.h).
void writeGroup(const std::vector<StoredValue>& values,
                const std::vector<std::pair<const char*, QDateTime>>& dates = {}) {
    // Each value becomes one RegSetting in table order. A number setting passes an empty text, and
    // a Text setting leaves the number field at its default.
    std::vector<PelorinUtil::RegSetting> settings;
    for (const StoredValue& v : values) {
        switch (v.kind) {
            case StoredValue::Bool:
                settings.push_back({QString::fromLatin1(v.name), PelorinUtil::RegSetting::Boolean,
                                    QString(), *v.number});
                break;
            case StoredValue::Int:
                settings.push_back({QString::fromLatin1(v.name), PelorinUtil::RegSetting::Integer,
                                    QString(), *v.number});
                break;
            case StoredValue::Text:
                settings.push_back(
                    {QString::fromLatin1(v.name), PelorinUtil::RegSetting::Text, *v.text});
                break;
        }
    }
    // Dates as text, after the group's other values.
    for (const auto& [name, date] : dates)
        settings.push_back(
            {QString::fromLatin1(name), PelorinUtil::RegSetting::Text, vb::DateToText(date)});
    // A nonzero result from SetRegKeys is reported as a save failure with that code, and zero
    // records a successful save. An exception is only recorded, so the caller carries on.
    try {
        if (const int32_t result = util().SetRegKeys(settings); result != 0)
            pelorin::TellRegistrySaveFailed(result);
        else
            pelorin::NoteRegistrySaved();
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

// A date stored as text; a missing or unconvertible text keeps `date`.
void readDate(const char* name, QDateTime& date) {
    try {
        QString text;
        util().GetStringRegKey(QString::fromLatin1(name), text);
        const QDateTime read = vb::TextToDate(text);
        // Only a valid date replaces the current one. Option_Folder_Day, for example, keeps the
        // Now() its load set when the stored text does not convert.
        if (read.isValid()) date = read;
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

QString inAppDir(const char* file) {
    // Joins the file name onto the application directory, so "warn.dat" becomes a path inside that
    // directory.
    return QString::fromStdString((platform::paths::appDir() / file).string());
}

// Table order of each group, shared by its load and its save.
std::vector<StoredValue> filterValues() {
    // Holds seven values. The same table gives LoadFilterOptions its reads and SaveFilterOptions
    // its writes, so a value added here is both loaded and saved.
    return {b("Option_Filter_Use", Option_Filter_Use),
            i("Option_Filter_NewGrade", Option_Filter_NewGrade),
            b("Option_Online_Use", Option_Online_Use),
            b("Option_OnlyFriend_Use", Option_OnlyFriend_Use),
            b("Option_FriendPass_Use", Option_FriendPass_Use),
            i("Option_Process_NewIndex", Option_Process_NewIndex),
            b("Option_Spam_Read", Option_Spam_Read)};
}

// Holds the registry half of the warning-mail options. Its subject and body are kept in the file
// at WarnFilePath instead.
std::vector<StoredValue> warnMailValues() {
    return {s("Option_Mail_Smtp", Option_Mail_Smtp), i("Option_Mail_Port", Option_Mail_Port),
            i("Option_Mail_Default", Option_Mail_Default),
            b("Option_Warn_Inner", Option_Warn_Inner), b("Option_Mail_Ask", Option_Mail_Ask)};
}

// Option_Folder_Day is not in this table. It is a date, read by readDate and written as text
// through writeGroup's dates list.
std::vector<StoredValue> folderValues() {
    return {i("Option_Folder_Manage", Option_Folder_Manage),
            i("Option_Folder_Level", Option_Folder_Level),
            b("Option_Folder_Delete", Option_Folder_Delete),
            i("Option_Folder_Term", Option_Folder_Term)};
}

// Holds twenty values in one group. Option_Update_Check is a date and is handled apart from them.
std::vector<StoredValue> uiValues() {
    return {b("Option_ToFriend_Ask", Option_ToFriend_Ask),
            i("Option_ToFriend_Format", Option_ToFriend_Format),
            b("Option_ToFriend_Name", Option_ToFriend_Name),
            b("Option_ToSpammer_Ask", Option_ToSpammer_Ask),
            b("Option_Filtering_Ask", Option_Filtering_Ask),
            i("Option_Filtering_Folder", Option_Filtering_Folder),
            b("Option_Filtering_Again", Option_Filtering_Again),
            b("Option_Filtering_SubFolder", Option_Filtering_SubFolder),
            b("Option_Filtering_ReadMail", Option_Filtering_ReadMail),
            b("Option_Filtering_Fast", Option_Filtering_Fast),
            b("Option_ToBlock_Ask", Option_ToBlock_Ask),
            b("Option_ToBlock_Subject", Option_ToBlock_Subject),
            b("Option_ToBlock_Email", Option_ToBlock_Email),
            b("Option_Notice_Popup", Option_Notice_Popup),
            b("Option_Update_Popup", Option_Update_Popup),
            b("Option_NewMail_Ask", Option_NewMail_Ask),
            b("Option_Guide_Ask", Option_Guide_Ask),
            b("Option_Filtering_AutoClose", Option_Filtering_AutoClose),
            i("Option_Update_Term", Option_Update_Term),
            b("Option_Start_FriendForm", Option_Start_FriendForm)};
}

// Holds nine switches, all stored as Booleans.
std::vector<StoredValue> specialFilterValues() {
    return {b("Option_SFilter_NoKorean", Option_SFilter_NoKorean),
            b("Option_SFilter_English", Option_SFilter_English),
            b("Option_SFilter_Japanese", Option_SFilter_Japanese),
            b("Option_SFilter_Chinese", Option_SFilter_Chinese),
            b("Option_SFilter_FileExist", Option_SFilter_FileExist),
            b("Option_SFilter_Html", Option_SFilter_Html),
            b("Option_SFilter_NoSubject", Option_SFilter_NoSubject),
            b("Option_SFilter_NoContent", Option_SFilter_NoContent),
            b("Option_SFilter_Exchange", Option_SFilter_Exchange)};
}

// Holds the four spam folders' entry ids, each stored as text.
std::vector<StoredValue> spamFolderIdValues() {
    return {s("DefaultEntryID", DefaultEntryID), s("AdultEntryID", AdultEntryID),
            s("AdvEntryID", AdvEntryID), s("VirusEntryID", VirusEntryID)};
}

// All four list switches are turned on. They are in no table here, so the defaults and
// LoadFilterOptions set them again.
void setListSwitches() {
    FriendListUse = vb::True;
    SpammerListUse = vb::True;
    BlockRuleUse = vb::True;
    PassRuleUse = vb::True;
}

}  // namespace

void SetClientVersionFlags(const QString& applicationVersion) {
    // A version text starting with '9' sets IsOutlook2000; vb::fromBool turns the bool into the vb
    // True or False.
    IsOutlook2000 = vb::fromBool(applicationVersion.startsWith(u'9'));
    // The second flag also needs the text to be at or above "9.0.0.5414" in a
    // character-by-character compare. "9.0.0.6000" passes and "9.0.0.3821" does not.
    IsSecuredOutlook2000 = vb::fromBool(
        IsOutlook2000 != vb::False &&
        vb::StrComp(applicationVersion, QStringLiteral("9.0.0.5414"), vb::Compare::Binary) >= 0);
}

void InitOptions(const QString& applicationVersion) {
    // Order matters here: paths first, then the defaults, then the version flags, then the groups.
    // LoadFilterOptions tests IsSecuredOutlook2000, so SetClientVersionFlags must run before it.
    NewMailWatch = vb::True;
    SpamMailPath = inAppDir("SpamMail.msg");
    WarnFilePath = inAppDir("warn.dat");
    InspectFileListPath = inAppDir("folder.lst");
    NoticeUrlPath = QStringLiteral("/pelorin/pelorin20/outlook/notice.html");
    UpdateInfoUrlPath = QStringLiteral("/pelorin/pelorin20/outlook/UpdateInfo.jsp");
    // Sets defaults for every group first. Each Load call below then resets its own group's values
    // again before reading.
    SetDefaultOptions();
    LastNoticeKey.clear();
    InstalledUpdateVersion.clear();
    // Both keys are cleared first, so a value missing from the registry leaves them empty.
    readEach({s("Notice", LastNoticeKey), s("Update", InstalledUpdateVersion)});
    SetClientVersionFlags(applicationVersion);
    LoadSpamFolderIds();
    LoadFilterOptions();
    LoadWarnMailOptions();
    LoadFolderOptions();
    LoadUIOptions();
    LoadSpecialFilterOptions();
    LoadInspectFolders();
}

void SetDefaultOptions() {
    Option_Filter_Use = vb::True;
    Option_Filter_NewGrade = 1;
    setListSwitches();
    Option_Online_Use = vb::True;
    Option_OnlyFriend_Use = vb::False;
    Option_FriendPass_Use = vb::False;
    Option_Process_NewIndex = 0;
    Option_Spam_Read = vb::False;
    // Every special filter except Option_SFilter_Exchange starts off.
    for (int16_t* rule :
         {&Option_SFilter_NoKorean, &Option_SFilter_English, &Option_SFilter_Japanese,
          &Option_SFilter_Chinese, &Option_SFilter_FileExist, &Option_SFilter_Html,
          &Option_SFilter_NoSubject, &Option_SFilter_NoContent})
        *rule = vb::False;
    Option_SFilter_Exchange = vb::True;
    Option_Folder_Manage = 1;
    Option_Folder_Level = 1;
    Option_Folder_Term = 3;
    Option_ToFriend_Ask = vb::True;
    Option_ToSpammer_Ask = vb::True;
    Option_Filtering_Ask = vb::True;
    Option_Notice_Popup = vb::True;
    Option_Update_Popup = vb::True;
    Option_ToBlock_Ask = vb::True;
    Option_NewMail_Ask = vb::True;
    Option_Filtering_AutoClose = vb::False;
    Option_Mail_Ask = vb::True;
}

// Writes five option groups and the inspected folders. The spam folder ids are saved only by
// SaveSpamFolderIds.
void SaveOptions() {
    SaveFilterOptions();
    SaveWarnMailOptions();
    SaveFolderOptions();
    SaveUIOptions();
    SaveSpecialFilterOptions();
    SaveInspectFolders();
}

void LoadFilterOptions() {
    setListSwitches();
    Option_Filter_Use = vb::True;
    Option_Filter_NewGrade = 1;
    Option_Online_Use = vb::True;
    Option_OnlyFriend_Use = vb::False;
    Option_FriendPass_Use = vb::False;
    Option_Process_NewIndex = 0;
    Option_Spam_Read = vb::True;
    // Reads run after the defaults above, so a value absent from the registry keeps the default
    // set here rather than the one SetDefaultOptions set.
    readEach(filterValues());
    // Hiding the pictures of HTML mails is not offered on that client.
    if (IsSecuredOutlook2000 != vb::False && Option_Process_NewIndex == 1)
        Option_Process_NewIndex = 0;
}

void SaveFilterOptions() {
    writeGroup(filterValues());
}

void LoadWarnMailOptions() {
    Option_Mail_Smtp.clear();
    Option_Mail_Port = 25;
    Option_Mail_Default = 1;
    Option_Warn_Inner = vb::True;
    Option_Mail_Ask = vb::True;
    try {
        // A single try covers all the reads, so a failing registry value also leaves the file
        // unread.
        for (const StoredValue& v : warnMailValues()) readValue(v);
        const std::optional<QStringList> lines = ReadSystemTextLines(WarnFilePath);
        // With no file, the subject and body keep their current values.
        if (!lines) return;
        // The first line is the subject: lines {"Hi","a","b"} give subject "Hi" and body
        // "a\r\nb\r\n". An empty file gives an empty subject and body.
        WarnMailSubject = lines->isEmpty() ? QString() : lines->front();
        QString body;
        for (qsizetype n = 1; n < lines->size(); ++n) body += lines->at(n) + vb::vbCrLf;
        WarnMailBody = body;
    } catch (const std::exception& e) {
        // The first failure ends the load; the text keeps what it had.
        vb::recordError(e);
    }
}

void SaveWarnMailOptions() {
    // The values and the text are written each on its own: a registry that
    // cannot be written does not keep the text from its file.
    writeGroup(warnMailValues());
    try {
        // Subject and body are joined by one line end. Subject "Hi" with body "a\r\n" writes
        // "Hi\r\na\r\n", and body "a" writes the same text.
        QString text = WarnMailSubject + vb::vbCrLf + WarnMailBody;
        // A body that does not end its last line gets the line end, so the
        // next load gives the same body. An empty body adds nothing, so it
        // stays empty.
        if (!WarnMailBody.isEmpty() && !WarnMailBody.endsWith(vb::vbCrLf)) text += vb::vbCrLf;
        WriteSystemText(WarnFilePath, text);
    } catch (const std::exception& e) {
        vb::recordError(e);
    }
}

void LoadFolderOptions() {
    Option_Folder_Manage = 0;
    Option_Folder_Level = 2;
    Option_Folder_Delete = vb::False;
    Option_Folder_Term = 3;
    // The day starts at now, and readDate below replaces it only with a valid stored date.
    Option_Folder_Day = vb::Now();
    readEach(folderValues());
    readDate("Option_Folder_Day", Option_Folder_Day);
}

void SaveFolderOptions() {
    // Option_Folder_Make goes into the same registry change as 0, ahead of the folder values.
    int16_t make = 0;
    std::vector<StoredValue> values{i("Option_Folder_Make", make)};
    for (const StoredValue& v : folderValues()) values.push_back(v);
    // The day follows as text, so the whole group, date included, is written in one SetRegKeys
    // call.
    writeGroup(values, {{"Option_Folder_Day", Option_Folder_Day}});
}

void LoadUIOptions() {
    Option_ToFriend_Ask = vb::True;
    Option_ToFriend_Format = 0;
    Option_ToFriend_Name = vb::False;
    Option_ToSpammer_Ask = vb::True;
    ToSpammerFormat = 0;
    ToSpammerName = vb::False;
    Option_Filtering_Ask = vb::True;
    Option_Filtering_Folder = 0;
    Option_Filtering_Again = vb::False;
    Option_Filtering_SubFolder = vb::False;
    Option_Filtering_ReadMail = vb::True;
    Option_Filtering_Fast = vb::True;
    Option_ToBlock_Ask = vb::True;
    Option_ToBlock_Subject = vb::True;
    Option_ToBlock_Email = vb::False;
    Option_Notice_Popup = vb::True;
    Option_Update_Popup = vb::True;
    Option_NewMail_Ask = vb::True;
    Option_Guide_Ask = vb::True;
    Option_Filtering_AutoClose = vb::False;
    Option_Update_Term = 1;
    // Option_Update_Check starts two days before now, and readDate below replaces it only with a
    // valid stored date.
    Option_Update_Check = vb::DateAdd(QStringLiteral("d"), -2, vb::Now());
    Option_Start_FriendForm = vb::False;
    readEach(uiValues());
    // A stored term of 0 is raised to 1, so the term is never zero after a load.
    if (Option_Update_Term == 0) Option_Update_Term = 1;
    readDate("Option_Update_Check", Option_Update_Check);
}

void SaveUIOptions() {
    // The check date is written as text after the twenty UI values.
    writeGroup(uiValues(), {{"Option_Update_Check", Option_Update_Check}});
}

void LoadSpecialFilterOptions() {
    Option_SFilter_NoKorean = vb::False;
    Option_SFilter_English = vb::False;
    Option_SFilter_Japanese = vb::True;
    Option_SFilter_Chinese = vb::True;
    Option_SFilter_FileExist = vb::False;
    Option_SFilter_Html = vb::False;
    Option_SFilter_NoSubject = vb::False;
    Option_SFilter_NoContent = vb::False;
    Option_SFilter_Exchange = vb::True;
    readEach(specialFilterValues());
}

void SaveSpecialFilterOptions() {
    writeGroup(specialFilterValues());
}

void LoadSpamFolderIds() {
    // The ids are cleared first, so a folder id absent from the registry reads as empty.
    DefaultEntryID.clear();
    AdultEntryID.clear();
    AdvEntryID.clear();
    VirusEntryID.clear();
    readEach(spamFolderIdValues());
}

void SaveSpamFolderIds() {
    // Written as its own registry change, apart from the groups SaveOptions writes.
    writeGroup(spamFolderIdValues());
}

}  // namespace engine
