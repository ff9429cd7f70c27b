#include "PelorinOutlook/engine/native_regex.h"

#include <cstdint>
#include <string>

#include "platform/core/codepage.h"
#include "platform/core/library.h"

namespace engine {
namespace {

using RegularExpressionFn = int32_t (*)(const char*, const char*);

// Looked for again at the next call while the library is missing.
RegularExpressionFn regularExpression() {
    static RegularExpressionFn fn = nullptr;
    if (fn) return fn;
    if (platform::HMODULE module = platform::LoadLibraryA("PelorinLibrary.dll"))
        fn = reinterpret_cast<RegularExpressionFn>(
            platform::GetProcAddress(module, "RegularExpression"));
    return fn;
}

}  // namespace

bool NativeRegularExpression(const QString& text, const QString& pattern) {
    RegularExpressionFn fn = regularExpression();
    if (!fn) return false;
    const std::string t = platform::codepage::utf8ToCp949(text.toStdString());
    const std::string p = platform::codepage::utf8ToCp949(pattern.toStdString());
    return fn(t.c_str(), p.c_str()) == 1;
}

}  // namespace engine
