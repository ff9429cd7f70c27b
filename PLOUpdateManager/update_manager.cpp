/*
 * Runs the update manager's single log-on pass against values under the current user's settings
 * key. Main first recovers an interrupted install. It then loads the installed version, check term
 * and last-check time, registers the program for the next log-on, fetches the announced version
 * and decides. The public fields InstalledVersion, CheckTerm, LastCheck and LatestVersion carry
 * state between these steps, so LoadUpdateSettings and FetchUpdateInfo must run before
 * RunUpdaterIfDue. Registry text is CP949, converted from and to UTF-8 on every read and write,
 * and the updater is launched only through the replaceable StartProgram callback.
 */
#include "PLOUpdateManager/update_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "PelorinCommon/autostart_entry.h"
#include "PelorinCommon/product_server.h"
#include "PelorinCommon/update_info_fetch.h"
#include "PelorinUpdater/update_install.h"
#include "platform/core/codepage.h"
#include "platform/core/registry.h"
#include "platform/vb/vb.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Pelorin20\\Outlook";
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "PLOUpdateManager";
// Reads of text values get a buffer of this many bytes, NUL included: 199 one-byte characters plus
// NUL fit, while 200 need 201 bytes and fail, so ReadRegString returns "".
constexpr platform::DWORD kTextBufferSize = 200;

std::string toSystem(const QString& text) {
    return platform::codepage::utf8ToCp949(text.toStdString());
}

// Opens `subKey` with full access, creating it when it does not open.
bool openOrCreate(const char* subKey, platform::HKEY* key) {
    using namespace platform;
    // Opening is tried first; only when it fails is the key created, and the disposition is
    // requested but not used.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_ALL_ACCESS, key) == ERROR_SUCCESS)
        return true;
    DWORD disposition = 0;
    return RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key,
                           &disposition) == ERROR_SUCCESS;
}

bool writeText(platform::HKEY key, const char* name, const QString& text) {
    const std::string bytes = toSystem(text);
    // The size passed counts the terminating NUL that c_str supplies, so the stored REG_SZ ends in
    // NUL; "abc" is written as 4 bytes.
    return platform::RegSetValueExA(key, name, 0, platform::REG_SZ,
                                    reinterpret_cast<const unsigned char*>(bytes.c_str()),
                                    static_cast<platform::DWORD>(bytes.size() + 1)) ==
           platform::ERROR_SUCCESS;
}

}  // namespace

UpdateManager::UpdateManager(const QString& programFolder) : programFolder_(programFolder) {
    // The default launches the program detached with its own folder as working directory, so this
    // process can end without waiting; tests assign a recorder instead.
    StartProgram = [](const QString& program) {
        return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
    };
}

QString UpdateManager::UpdaterPath() const {
    return QDir(programFolder_).filePath(QStringLiteral("PelorinUpdater"));
}

QString UpdateManager::ProgramPath() const {
    return QDir(programFolder_).filePath(QStringLiteral("PLOUpdateManager"));
}

void UpdateManager::Main() {
    // An install that a kill interrupted is finished or undone before the
    // installed version is read.
    update_install::RecoverInterruptedInstall(programFolder_);
    LoadUpdateSettings();
    RegisterRunKey();
    FetchUpdateInfo();
    RunUpdaterIfDue();
}

void UpdateManager::LoadUpdateSettings() {
    // Defaults are a last check two days ago and a term of one day, so with no stored or an
    // unparsable date the pass is due (2 ≥ 1).
    LastCheck = vb::DateAdd(QStringLiteral("d"), -2, vb::Now());
    CheckTerm = 1;
    InstalledVersion = vb::Trim(ReadRegString(QStringLiteral("Update")));
    // CheckTerm keeps 1 when the value is missing or outside the 16-bit range.
    ReadRegDword(QStringLiteral("Option_Update_Term"), CheckTerm);
    const QDateTime stored = vb::TextToDate(ReadRegString(QStringLiteral("Option_Update_Check")));
    if (stored.isValid()) LastCheck = stored;
}

QString UpdateManager::ReadRegString(const QString& name) {
    using namespace platform;
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return QString();
    char buffer[kTextBufferSize] = {};
    DWORD size = kTextBufferSize;
    DWORD type = 0;
    const LONG result = RegQueryValueExA(key, name.toStdString().c_str(), nullptr, &type,
                                         reinterpret_cast<unsigned char*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return QString();
    // size is the byte count the query reported, NUL included; bounding strnlen by min(size,
    // buffer) stops at the first NUL without reading past the buffer, so "abc\0" with size 4 gives
    // "abc".
    const std::string text(buffer, strnlen(buffer, std::min<DWORD>(size, kTextBufferSize)));
    return QString::fromStdString(codepage::cp949ToUtf8(text));
}

void UpdateManager::ReadRegDword(const QString& name, int16_t& value) {
    const auto stored = platform::registry::readDword(platform::HKEY_CURRENT_USER, kSettingsKey,
                                                      name.toStdString());
    if (!stored) return;
    // The DWORD is reinterpreted as signed 32-bit, so 70000 fails the range test below and leaves
    // `value` alone, while 0xFFFFFFFF becomes -1 and is kept.
    const auto number = static_cast<int32_t>(*stored);
    if (number < INT16_MIN || number > INT16_MAX) return;  // the overflow error skips it
    value = static_cast<int16_t>(number);
}

bool UpdateManager::SaveRegString(const QString& name, const QString& text) {
    platform::HKEY key = 0;
    if (!openOrCreate(kSettingsKey, &key)) return false;
    // The result of writeText is not returned: true here means only that the key opened.
    writeText(key, name.toStdString().c_str(), text);
    platform::RegCloseKey(key);
    return true;
}

void UpdateManager::RegisterRunKey() {
    platform::HKEY key = 0;
    if (openOrCreate(kRunKey, &key)) {
        writeText(key, kRunValue, ProgramPath());
        platform::RegCloseKey(key);
    }
    // Attempted whether or not the Run value was written; it writes only for the default home.
    WriteAutostartEntry(QStringLiteral("PLOUpdateManager"), ProgramPath());
}

void UpdateManager::FetchUpdateInfo() {
    // Cleared first, so a failed fetch leaves LatestVersion empty rather than a value from an
    // earlier call.
    LatestVersion.clear();
    const auto info = ::FetchUpdateInfo(product_server::Url(product_server::kUpdateInfoPath));
    if (info) LatestVersion = info->LatestVersion;
}

void UpdateManager::RunUpdaterIfDue() {
    // Day count by vb::DateDiff must reach CheckTerm: with term 3, a check two days ago returns
    // here and three days ago continues; term 0 is due at every run.
    if (vb::DateDiff(QStringLiteral("d"), LastCheck, vb::Now()) < CheckTerm) return;
    if (!IsNewerVersion(LatestVersion, InstalledVersion)) return;
    if (!StartProgram(UpdaterPath())) return;
    // The date is saved only after a successful start, so a failed start leaves the next log-on
    // due again.
    SaveRegString(QStringLiteral("Option_Update_Check"), vb::DateToText(vb::Now()));
}
