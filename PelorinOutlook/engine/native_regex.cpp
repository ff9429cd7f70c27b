#include "PelorinOutlook/engine/native_regex.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "PelorinCommon/native_exports.h"
#include "platform/core/codepage.h"

namespace engine {
namespace {

using RegularExpressionFn = int32_t (*)(const char*, const char*);

// Looked for again at the next call while the library is missing.
RegularExpressionFn regularExpression() {
    static std::atomic<RegularExpressionFn> fn{nullptr};
    RegularExpressionFn found = fn.load(std::memory_order_acquire);
    if (found) return found;
    found = reinterpret_cast<RegularExpressionFn>(
        native::FindExport(native::kPelorinLibrary, "RegularExpression"));
    fn.store(found, std::memory_order_release);
    return found;
}

// Text in the system code page. ASCII is the same there; other text goes
// through the converter.
std::string toSystemCodePage(const QString& text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) return text.toLatin1().toStdString();
    return platform::codepage::utf8ToCp949(text.toStdString());
}

// One check tests the same mail value against many patterns, and the same
// patterns against every mail: the last value and the patterns are kept
// converted.
struct ConvertedTexts {
    QString lastText;
    std::string lastBytes;
    bool hasLast = false;
    std::unordered_map<QString, std::string> patterns;

    const std::string& text(const QString& t) {
        if (!hasLast || t != lastText) {
            lastBytes = toSystemCodePage(t);
            lastText = t;
            hasLast = true;
        }
        return lastBytes;
    }
    const std::string& pattern(const QString& p) {
        auto it = patterns.find(p);
        if (it != patterns.end()) return it->second;
        if (patterns.size() >= 4096) patterns.clear();
        return patterns.emplace(p, toSystemCodePage(p)).first->second;
    }
};

}  // namespace

bool NativeRegularExpression(const QString& text, const QString& pattern) {
    RegularExpressionFn fn = regularExpression();
    if (!fn) return false;
    thread_local ConvertedTexts converted;
    const std::string& p = converted.pattern(pattern);
    const std::string& t = converted.text(text);
    return fn(t.c_str(), p.c_str()) == 1;
}

}  // namespace engine
