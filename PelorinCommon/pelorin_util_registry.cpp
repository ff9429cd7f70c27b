// PelorinUtil: settings values and the default mail-client name.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "PelorinCommon/pelorin_util.h"
#include "platform/core/codepage.h"
#include "platform/core/registry.h"
#include "platform/vb/vb.h"

using namespace platform;

namespace {

// Relative to HKEY_CURRENT_USER in every use below.
constexpr const char* kSettingsKey = "Software\\Pelorin20\\Outlook";
constexpr const char* kMailClientsKey = "SOFTWARE\\Clients\\Mail";
// The readers' buffers: a text and its NUL must fit.
constexpr DWORD kTextBuffer = 200;
// The mail-client name and its NUL must fit 100 bytes; a longer value fails the query, and the
// getter returns "".
constexpr DWORD kMailNameBuffer = 100;

std::string toSystem(const QString& text) {
    return codepage::utf8ToCp949(text.toStdString());
}

QString fromSystem(const char* bytes, size_t size) {
    std::string text(bytes, size);
    // The stored size counts the terminating NUL: "abc" arrives with size 4 and becomes "abc";
    // text after an inner NUL is dropped too.
    text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
    return QString::fromStdString(codepage::cp949ToUtf8(text));
}

// Closes the key when it goes out of scope.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        // A key still 0 was never opened, so there is nothing to close.
        if (key_) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    // For the open and create calls to fill in the key.
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = 0;
};

bool openSettings(OpenKey& key) {
    return RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, key.out()) ==
           ERROR_SUCCESS;
}

bool openOrCreateSettings(OpenKey& key) {
    // RegCreateKeyExA runs only when the plain open fails; it opens the key or makes it.
    if (openSettings(key)) return true;
    DWORD disposition = 0;
    return RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           key.out(), &disposition) == ERROR_SUCCESS;
}

// Writes a text with its terminating NUL.
LONG writeText(HKEY key, const char* name, const QString& text) {
    const std::string bytes = toSystem(text);
    return RegSetValueExA(key, name, 0, REG_SZ,
                          reinterpret_cast<const unsigned char*>(bytes.c_str()),
                          static_cast<DWORD>(bytes.size() + 1));
}

LONG writeDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const unsigned char*>(&value),
                          sizeof value);
}

DWORD booleanDword(int16_t value) {
    // Any non-zero value is stored as 1: -1 and 5 both become 1.
    return value != vb::False ? 1 : 0;
}

// Sign-extended: -1 is stored as 0xFFFFFFFF.
DWORD integerDword(int16_t value) {
    return static_cast<DWORD>(static_cast<int32_t>(value));
}

std::optional<DWORD> readDword(const QString& name) {
    OpenKey key;
    if (!openSettings(key)) return std::nullopt;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG rc = RegQueryValueExA(key.get(), toSystem(name).c_str(), nullptr, &type,
                                     reinterpret_cast<unsigned char*>(&value), &size);
    // A value of another type or size counts as missing, so the caller's Data stays as it was.
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return std::nullopt;
    return value;
}

}  // namespace

// A write that does not reach the disk (a full disk) is a failure too.
int16_t PelorinUtil::SetStringRegKey(const QString& Name, const QString& Data) {
    OpenKey key;
    if (!openOrCreateSettings(key)) return vb::False;
    // The value name goes to the registry in the system code page as well.
    return vb::fromBool(writeText(key.get(), toSystem(Name).c_str(), Data) == ERROR_SUCCESS);
}

int16_t PelorinUtil::SetBooleanRegKey(const QString& Name, int16_t Data) {
    OpenKey key;
    if (!openOrCreateSettings(key)) return vb::False;
    return vb::fromBool(writeDword(key.get(), toSystem(Name).c_str(), booleanDword(Data)) ==
                        ERROR_SUCCESS);
}

int16_t PelorinUtil::SetIntegerRegKey(const QString& Name, int16_t Data) {
    OpenKey key;
    if (!openOrCreateSettings(key)) return vb::False;
    return vb::fromBool(writeDword(key.get(), toSystem(Name).c_str(), integerDword(Data)) ==
                        ERROR_SUCCESS);
}

int32_t PelorinUtil::SetRegKeys(const std::vector<RegSetting>& values) {
    std::vector<registry::NamedValue> named;
    named.reserve(values.size());
    for (const RegSetting& v : values) {
        switch (v.kind) {
            case RegSetting::Text:
                named.push_back({toSystem(v.Name), REG_SZ, toSystem(v.text)});
                break;
            case RegSetting::Boolean:
                named.push_back(
                    {toSystem(v.Name), REG_DWORD, registry::dwordBytes(booleanDword(v.number))});
                break;
            case RegSetting::Integer:
                named.push_back(
                    {toSystem(v.Name), REG_DWORD, registry::dwordBytes(integerDword(v.number))});
                break;
        }
    }
    return registry::writeValues(HKEY_CURRENT_USER, kSettingsKey, named);
}

int16_t PelorinUtil::GetStringRegKey(const QString& Name, QString& Data) {
    OpenKey key;
    // The only case that gives False.
    if (!openSettings(key)) {
        Data.clear();
        return vb::False;
    }
    std::array<char, kTextBuffer> buffer{};
    DWORD type = REG_NONE;
    // In: the buffer's capacity. Out: the bytes stored, NUL included, which fromSystem trims.
    DWORD size = kTextBuffer;
    const LONG rc = RegQueryValueExA(key.get(), toSystem(Name).c_str(), nullptr, &type,
                                     reinterpret_cast<unsigned char*>(buffer.data()), &size);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        Data.clear();
    else
        Data = fromSystem(buffer.data(), size);
    // True even when the value was missing or not REG_SZ.
    return vb::True;
}

void PelorinUtil::GetBooleanRegKey(const QString& Name, int16_t& Data) {
    // Any non-zero DWORD reads back as True (-1).
    if (const auto value = readDword(Name)) Data = *value != 0 ? vb::True : vb::False;
}

void PelorinUtil::GetIntegerRegKey(const QString& Name, int16_t& Data) {
    if (const auto value = readDword(Name))
        Data = vb::CInt(static_cast<double>(static_cast<int32_t>(*value)));
}

void PelorinUtil::SetDefaultMailName(const QString& MailName) {
    OpenKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailClientsKey, 0, KEY_ALL_ACCESS, key.out()) !=
        ERROR_SUCCESS)
        return;
    // The empty name writes the key's default value; the result is dropped, so a failed write
    // changes nothing and reports nothing.
    writeText(key.get(), "", MailName);
}

QString PelorinUtil::GetDefaultMailName() {
    OpenKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMailClientsKey, 0, KEY_ALL_ACCESS, key.out()) !=
        ERROR_SUCCESS)
        return QString();
    std::array<char, kMailNameBuffer> buffer{};
    DWORD type = REG_NONE;
    DWORD size = kMailNameBuffer;
    // The empty name reads the key's default value, as the setter writes it.
    if (RegQueryValueExA(key.get(), "", nullptr, &type,
                         reinterpret_cast<unsigned char*>(buffer.data()), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return QString();
    return fromSystem(buffer.data(), size);
}
