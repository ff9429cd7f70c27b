/*
 * Splits a Content-Type value at semicolons outside quotes and files each non-blank part into the
 * parameter map: text/plain; Charset="utf-8" yields type text/plain and charset utf-8.
 */
#include "PelorinLibrary/header/content_type_split.h"

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/header/rfc2047.h"

namespace pelorin {
namespace {

constexpr std::string_view kParamTrim = "\" \t";

void StorePart(std::string_view part, std::map<std::string, std::string>& params) {
    std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
        std::string_view type = TrimBlanks(part);
        // A blank media type is ignored; a second media type replaces the first.
        if (!type.empty()) params["type"].assign(type);
        return;
    }
    std::string name(TrimSet(part.substr(0, eq), kParamTrim));
    LowerAsciiInPlace(name);
    std::string value(TrimSet(part.substr(eq + 1), kParamTrim));
    std::string decoded;
    if (name != "boundary" && DecodeRfc2047(value, decoded)) value = std::move(decoded);
    // A parameter named twice keeps the later value.
    params[name] = std::move(value);
}

}  // namespace

void SplitContentType(std::string_view value, std::map<std::string, std::string>& params) {
    if (value.size() >= kMaxContentTypeBytes) return;
    bool quoted = false;
    std::size_t start = 0;
    // Running to i == size stores the last part, which has no ';' after it; a ';' inside quotes,
    // as in boundary="a;b", does not cut.
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] == '"') quoted = !quoted;
        if (i == value.size() || (value[i] == ';' && !quoted)) {
            std::string_view part = value.substr(start, i - start);
            if (!TrimBlanks(part).empty()) StorePart(part, params);
            start = i + 1;
        }
    }
}

}  // namespace pelorin
