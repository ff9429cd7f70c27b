/*
 * Keeps a hive in memory as a tree of Key nodes and converts it to and from the text of a hive
 * file. Sub-keys stay sorted by compareNames, which folds ASCII case but not a double-byte
 * character's second byte, so they are found by binary search. Values keep their order and are
 * found by a linear scan. serialize writes a header line, key sections and an end line. parse
 * rebuilds the tree line by line, skips unreadable lines while recording them in a ParseReport,
 * and marks the file cut when its end line or last line end is missing.
 */
#include "platform/core/registry_hive.h"

#include <algorithm>
#include <cstdio>

namespace platform::reg {
namespace {

// Only a to z are folded; bytes 0x80 and up stay as they are.
unsigned char foldAscii(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

constexpr std::string_view kHeaderStart = "; Pelorin registry hive ";
// parse expects a file whose first line ends with this tag to finish with kEndLine.
constexpr std::string_view kFormatTag = ", format 2";
constexpr std::string_view kEndLine = "; end of hive";

// Escaping controls, bytes from 0x7f, '%' and '"' keeps every line printable ASCII and stops a
// quote inside a name from ending it early.
bool needsEscape(unsigned char c) {
    return c < 0x20 || c >= 0x7f || c == '%' || c == '"';
}

// Each escaped byte becomes '%' and two upper-case hex digits, so '"' (0x22) is written "%22".
void appendEscaped(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        if (needsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A raw '"' is refused because writers always escape it. After '%' two hex digits must follow:
// "%41" gives 'A', and "%4" at the end fails.
bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Saves escape every control byte; one in the file is damage (a
        // block of zeros from a torn write, say). Tabs of hand-written files pass.
        if (c == '"' || (static_cast<unsigned char>(c) < 0x20 && c != '\t')) return false;
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Reads a quoted text at the start of `rest`, leaving `rest` after the closing quote.
bool takeQuoted(std::string_view& rest, std::string& out) {
    // The closing quote is the next '"', since escaped text holds none. On failure `rest` is left
    // unchanged.
    if (rest.empty() || rest.front() != '"') return false;
    size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return false;
    if (!unescape(rest.substr(1, close - 1), out)) return false;
    rest.remove_prefix(close + 1);
    return true;
}

bool parseHexDword(std::string_view text, DWORD& value) {
    // Exactly eight hex digits, most significant first: "0000002a" gives 42, while "2a" is
    // refused.
    if (text.size() != 8) return false;
    value = 0;
    for (char c : text) {
        int d = hexDigit(c);
        if (d < 0) return false;
        value = value * 16 + static_cast<DWORD>(d);
    }
    return true;
}

// Accepts three forms: a quoted REG_SZ with nothing after its closing quote, "dword:" with eight
// hex digits stored as four little-endian bytes, and "hex(type):" with comma-separated byte pairs.
bool parseData(std::string_view text, DWORD& type, std::string& data) {
    data.clear();
    if (!text.empty() && text.front() == '"') {
        type = REG_SZ;
        return takeQuoted(text, data) && text.empty();
    }
    if (text.starts_with("dword:")) {
        DWORD v;
        if (!parseHexDword(text.substr(6), v)) return false;
        type = REG_DWORD;
        for (int i = 0; i < 4; ++i) data += static_cast<char>((v >> (8 * i)) & 0xFF);
        return true;
    }
    if (text.starts_with("hex(")) {
        size_t close = text.find("):");
        // The type needs 1 to 8 hex digits: close == 4 means none and close > 12 means more than
        // eight. For "hex(7):" close is 5.
        if (close == std::string_view::npos || close == 4 || close > 12) return false;
        DWORD t = 0;
        for (char c : text.substr(4, close - 4)) {
            int d = hexDigit(c);
            if (d < 0) return false;
            t = t * 16 + static_cast<DWORD>(d);
        }
        type = t;
        std::string_view bytes = text.substr(close + 2);
        // "hex(3):01,ff" gives type 3 with bytes 01 FF. Nothing after the colon gives empty data,
        // and a trailing comma fails.
        while (!bytes.empty()) {
            if (bytes.size() < 2) return false;
            int hi = hexDigit(bytes[0]), lo = hexDigit(bytes[1]);
            if (hi < 0 || lo < 0) return false;
            data += static_cast<char>(hi * 16 + lo);
            bytes.remove_prefix(2);
            if (!bytes.empty()) {
                if (bytes.front() != ',' || bytes.size() == 1) return false;
                bytes.remove_prefix(1);
            }
        }
        return true;
    }
    return false;
}

void serializeKey(const Key& key, const std::string& path, std::string& out) {
    // A key's header is implied by its sub-keys' headers unless it holds values
    // or is a leaf; the hive itself needs none when it holds no values.
    const bool needsHeader = !key.values.empty() || (key.subKeys.empty() && !path.empty());
    if (needsHeader) {
        out += '[';
        appendEscaped(out, path);
        out += "]\n";
    }
    // Values are written in stored order, then sub-keys depth-first with their full paths joined
    // by '\', which is not escaped and so stays a separator.
    for (const Value& v : key.values) {
        if (v.name.empty()) {
            out += '@';
        } else {
            out += '"';
            appendEscaped(out, v.name);
            out += '"';
        }
        out += '=';
        if (v.type == REG_SZ) {
            out += '"';
            appendEscaped(out, v.data);
            out += '"';
        } else if (v.type == REG_DWORD && v.data.size() == 4) {
            DWORD d = 0;
            for (int i = 3; i >= 0; --i) d = d * 256 + static_cast<unsigned char>(v.data[i]);
            char buf[16];
            std::snprintf(buf, sizeof buf, "dword:%08x", d);
            out += buf;
        } else {
            char buf[24];
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            out += buf;
            for (size_t i = 0; i < v.data.size(); ++i) {
                std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x",
                              static_cast<unsigned char>(v.data[i]));
                out += buf;
            }
        }
        out += '\n';
    }
    for (const Key& sub : key.subKeys) {
        serializeKey(sub, path.empty() ? sub.name : path + '\\' + sub.name, out);
    }
}

}  // namespace

// Returns -1, 0 or 1. A byte of 0x81 or above starts a double-byte character, so the byte after it
// is compared without folding. When one text is a prefix of the other, the shorter sorts first.
int compareNames(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    bool trailByte = false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = a[i], cb = b[i];
        if (!trailByte) {
            ca = foldAscii(ca);
            cb = foldAscii(cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        // Equal bytes so far, so both texts agree on where characters start.
        trailByte = !trailByte && static_cast<unsigned char>(a[i]) >= 0x81;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> names;
    while (!path.empty()) {
        size_t sep = path.find('\\');
        std::string_view name = path.substr(0, sep);
        // Empty names are dropped: "\a\\b\" gives {"a","b"}, and "" gives nothing.
        if (!name.empty()) names.emplace_back(name);
        if (sep == std::string_view::npos) break;
        path.remove_prefix(sep + 1);
    }
    return names;
}

Key* Key::findSubKey(std::string_view n) {
    // Binary search relies on subKeys staying sorted by compareNames, which subKey keeps by
    // inserting at the lower bound.
    auto it = std::lower_bound(
        subKeys.begin(), subKeys.end(), n,
        [](const Key& k, std::string_view v) { return compareNames(k.name, v) < 0; });
    return it != subKeys.end() && sameName(it->name, n) ? &*it : nullptr;
}

const Key* Key::findSubKey(std::string_view n) const {
    return const_cast<Key*>(this)->findSubKey(n);
}

// Inserting may reallocate subKeys, so pointers into it taken before this call must not be used
// after it.
Key& Key::subKey(std::string_view n, bool* created) {
    auto it = std::lower_bound(
        subKeys.begin(), subKeys.end(), n,
        [](const Key& k, std::string_view v) { return compareNames(k.name, v) < 0; });
    bool fresh = it == subKeys.end() || !sameName(it->name, n);
    if (created) *created = fresh;
    if (!fresh) return *it;
    Key key;
    key.name = std::string(n);
    return *subKeys.insert(it, std::move(key));
}

bool Key::removeSubKey(std::string_view n) {
    Key* k = findSubKey(n);
    if (!k) return false;
    subKeys.erase(subKeys.begin() + (k - subKeys.data()));
    return true;
}

const Value* Key::findValue(std::string_view n) const {
    for (const Value& v : values) {
        if (sameName(v.name, n)) return &v;
    }
    return nullptr;
}

// A matching value keeps its place and its stored name, and only its type and data are replaced;
// otherwise the value is appended.
void Key::setValue(std::string_view n, DWORD type, std::string data) {
    for (Value& v : values) {
        if (sameName(v.name, n)) {
            v.type = type;
            v.data = std::move(data);
            return;
        }
    }
    values.push_back(Value{std::string(n), type, std::move(data)});
}

bool Key::removeValue(std::string_view n) {
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const Value& v) { return sameName(v.name, n); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

// An empty path yields this key itself, and the first missing name ends the walk with null.
Key* Key::find(const std::vector<std::string>& path) {
    Key* key = this;
    for (const std::string& n : path) {
        key = key->findSubKey(n);
        if (!key) return nullptr;
    }
    return key;
}

const Key* Key::find(const std::vector<std::string>& path) const {
    return const_cast<Key*>(this)->find(path);
}

std::string serialize(const Key& root, std::string_view hiveName) {
    std::string out(kHeaderStart);
    out += hiveName;
    out += kFormatTag;
    out += '\n';
    serializeKey(root, std::string(), out);
    out += kEndLine;
    out += '\n';
    return out;
}

// Resets root and report first, so on a false result root still holds everything that could be
// read.
bool parse(std::string_view text, Key& root, ParseReport& report) {
    root = Key{};
    report = ParseReport{};
    if (text.empty()) {
        // Every save writes at least the first line: nothing at all is a cut file.
        report.cut = true;
        return false;
    }
    // Files this code (or an earlier version) wrote begin with the first
    // line's text and end with a line end; a text that is only the start of
    // that line was cut inside it.
    const bool ours = text.starts_with(kHeaderStart) || kHeaderStart.starts_with(text);
    std::string_view firstLine = text.substr(0, text.find('\n'));
    if (firstLine.ends_with('\r')) firstLine.remove_suffix(1);
    // Only files whose first line carries the format tag must end with kEndLine; others are not
    // judged cut for lacking it.
    const bool endMarked = ours && firstLine.ends_with(kFormatTag);

    Key* current = &root;
    std::string currentPath;
    bool keyKnown = true;  // false after an unreadable key header
    bool sawEnd = false;
    int lineNo = 0;
    // Counts every unreadable line but records the number and reason of the first only. Each
    // damaged key path is listed once, with "" for lines under an unreadable header.
    auto lost = [&](const char* reason) {
        if (report.unreadableLines++ == 0) {
            report.firstBadLine = lineNo;
            report.firstReason = reason;
        }
        const std::string key = keyKnown ? currentPath : std::string();
        if (std::find(report.damagedKeys.begin(), report.damagedKeys.end(), key) ==
            report.damagedKeys.end())
            report.damagedKeys.push_back(key);
    };
    while (!text.empty()) {
        ++lineNo;
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Only files that look like ours must end with a line end; in other files the last line is
        // read normally.
        if (eol == std::string_view::npos && ours) {
            // Torn in the middle of its last line. A piece of a comment (the
            // end line) lost nothing; a piece of a setting lost that setting.
            report.cut = true;
            if (!line.empty() && line.front() != ';') lost("the file ends inside this line");
            break;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line == kEndLine) {
            sawEnd = true;
            continue;
        }
        // Any later non-empty line, even a comment, means the end line was not last.
        sawEnd = false;
        if (line.front() == ';') continue;

        if (line.front() == '[') {
            std::string path;
            if (line.back() != ']') {
                keyKnown = false;
                lost("key header without closing ']'");
                continue;
            }
            // "[]" unescapes to an empty path and makes the root current again.
            if (!unescape(line.substr(1, line.size() - 2), path)) {
                keyKnown = false;
                lost("bad escape in key path");
                continue;
            }
            keyKnown = true;
            current = &root;
            // Every name on the path is created, so "[A\B]" yields keys A and B even when neither
            // holds values.
            for (const std::string& n : splitPath(path)) current = &current->subKey(n);
            currentPath = path;
            report.lastKey = path;
            continue;
        }
        // Values under an unreadable header are dropped rather than added to the previous key.
        if (!keyKnown) {
            lost("value of a key whose header is unreadable");
            continue;
        }

        std::string name;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (!takeQuoted(rest, name)) {
            lost("expected a key header, a quoted value name or '@'");
            continue;
        } else if (name.empty()) {
            lost("empty quoted value name (the default value is written '@')");
            continue;
        }
        if (rest.empty() || rest.front() != '=') {
            lost("expected '=' after the value name");
            continue;
        }
        rest.remove_prefix(1);
        DWORD type;
        std::string data;
        if (!parseData(rest, type, data)) {
            lost("value data not understood");
            continue;
        }
        // A value name repeated within one key keeps the last data read.
        current->setValue(name, type, std::move(data));
    }
    if (endMarked && !sawEnd) report.cut = true;
    return report.whole();
}

}  // namespace platform::reg
