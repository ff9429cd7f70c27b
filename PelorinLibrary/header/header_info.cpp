/*
 * Answers lookups on a parsed header record and files each unfolded header into it. Dispatch,
 * called per header by the parser, splits address headers into name and address, the Content-Type
 * into its parameter map, decodes and cuts the subject, and appends every value to the all-headers
 * map under its lower-case name, which GetHeader reads.
 */
#include "PelorinLibrary/header/header_info.h"

#include "PelorinLibrary/header/address_split.h"
#include "PelorinLibrary/header/content_type_split.h"
#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/header/rfc2047.h"

namespace pelorin {

// Dispatch stores keys lower-case, so the name is lowered before the lookup.
const char* HeaderInfo::GetHeader(std::string_view name) const {
    std::string key(name);
    LowerAsciiInPlace(key);
    auto it = headers.find(key);
    return it == headers.end() ? "" : it->second.c_str();
}

const char* HeaderInfo::GetContentParam(const std::string& name) const {
    auto it = contentType.find(name);
    return it == contentType.end() ? "" : it->second.c_str();
}

bool HeaderInfo::IsMultipart() const {
    // Media types are case-insensitive: "Multipart/Alternative" is one too.
    std::string_view type = GetContentParam("type");
    // "multipart" is nine bytes: "multipart/mixed" matches on them, a type shorter than nine never
    // does.
    return type.size() >= 9 && EqualsIgnoreCase(type.substr(0, 9), "multipart");
}

void HeaderInfo::Dispatch(std::string_view name, std::string_view value) {
    if (value.empty()) return;
    if (EqualsIgnoreCase(name, "from")) {
        SplitAddress(value, fromName, fromEmail);
    } else if (EqualsIgnoreCase(name, "to")) {
        SplitAddress(value, toName, toEmail);
    } else if (EqualsIgnoreCase(name, "sender")) {
        SplitAddress(value, senderName, senderEmail);
    } else if (EqualsIgnoreCase(name, "return-path")) {
        SplitAddress(value, returnPathName, returnPathEmail);
    } else if (EqualsIgnoreCase(name, "content-type")) {
        SplitContentType(value, contentType);
    } else if (EqualsIgnoreCase(name, "subject")) {
        std::string decoded;
        // A repeated Subject replaces the earlier one, while repeated address headers append to
        // their fields.
        subject = DecodeRfc2047(value, decoded) ? decoded : std::string(value);
        CutToLength(subject, kHeaderAreaText);
    } else if (EqualsIgnoreCase(name, "content-transfer-encoding")) {
        transferEncoding.assign(value);
    } else if (EqualsIgnoreCase(name, "message-id")) {
        messageId.assign(value);
    }
    std::string key(name);
    LowerAsciiInPlace(key);
    // Repeated headers run together with no separator: To: a then To: b leaves "ab".
    headers[key].append(value);
}

}  // namespace pelorin
