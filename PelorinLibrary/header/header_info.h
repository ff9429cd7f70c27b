// The parsed header section of one mail (or one MIME part).
//
// Texts are 8-bit in the system code page: encoded words are decoded and
// converted, raw 8-bit header bytes are kept as the mail carries them.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

struct HeaderInfo {
    std::string transferEncoding = "7bit";
    std::string subject;
    std::string fromName, fromEmail;
    std::string senderName, senderEmail;
    std::string toName, toEmail;
    std::string returnPathName, returnPathEmail;
    std::string messageId;
    // Lower-case parameter name -> value; "type" holds the media type.
    std::map<std::string, std::string> contentType;
    // Lower-case header name -> value (repeated headers run together).
    std::map<std::string, std::string> headers;
    // The raw header lines in file order, without their line ends.
    std::vector<std::string> headerLines;

    const char* GetFromName() const { return fromName.c_str(); }
    const char* GetFromEmail() const { return fromEmail.c_str(); }
    const char* GetToName() const { return toName.c_str(); }
    const char* GetToEmail() const { return toEmail.c_str(); }
    const char* GetSubject() const { return subject.c_str(); }
    // Any header's value by name (case ignored); empty when absent.
    const char* GetHeader(std::string_view name) const;
    // A content-type parameter by lower-case name; empty when absent.
    const char* GetContentParam(const std::string& name) const;
    const std::vector<std::string>& GetHeaderLines() const { return headerLines; }
    bool IsMultipart() const;
    const char* GetBoundary() const { return GetContentParam("boundary"); }

    // Files one unfolded header into its field and the all-headers map.
    // A header with an empty value is dropped.
    void Dispatch(std::string_view name, std::string_view value);
};

}  // namespace pelorin
