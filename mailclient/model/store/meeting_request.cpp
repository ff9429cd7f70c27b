#include "mailclient/model/store/meeting_request.h"

#include "mailclient/model/store/gmime_setup.h"
#include "mailclient/model/store/maildir.h"

#include <gmime/gmime.h>

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <string>

namespace mailclient::store {
namespace {

bool isInvitation(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type || !g_mime_content_type_is_type(type, "text", "calendar")) return false;
    const char* method = g_mime_content_type_get_parameter(type, "method");
    return method && strcasecmp(method, "REQUEST") == 0;
}

bool containsInvitation(GMimeObject* object, int depth) {
    if (depth > 32 || !object) return false;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            if (containsInvitation(g_mime_multipart_get_part(multipart, i), depth + 1)) return true;
        return false;
    }
    // A forwarded message's invitation is not this mail's.
    return isInvitation(object);
}

bool mentionsCalendar(std::string_view bytes) {
    static constexpr std::string_view kWord = "text/calendar";
    auto it = std::search(bytes.begin(), bytes.end(), kWord.begin(), kWord.end(),
                          [](char a, char b) { return std::tolower((unsigned char)a) == b; });
    return it != bytes.end();
}

}  // namespace

bool isMeetingRequestMessage(std::string_view bytes) {
    // Most mail never names the type; only those that do are parsed.
    if (!mentionsCalendar(bytes)) return false;
    GMimeParserOptions* options = gmimeParserOptions();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
    GMimeMessage* message = g_mime_parser_construct_message(parser, options);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message) return false;
    const bool found = containsInvitation(g_mime_message_get_mime_part(message), 0);
    g_object_unref(message);
    return found;
}

bool isMeetingRequest(const std::filesystem::path& file) {
    try {
        // The header block tells most mail apart without reading the rest.
        const std::string header = maildir::readHeaderBlock(file);
        std::string lowered(header);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (lowered.find("multipart/") == std::string::npos &&
            lowered.find("text/calendar") == std::string::npos)
            return false;
        return isMeetingRequestMessage(maildir::readFile(file));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace mailclient::store
