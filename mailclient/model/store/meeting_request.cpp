#include "mailclient/model/store/meeting_request.h"

#include "mailclient/model/store/gmime_setup.h"
#include "mailclient/model/store/maildir.h"
#include "mailclient/model/store/message_load.h"

#include <gmime/gmime.h>

#include <strings.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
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

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// True when `bytes` hold `word` (lower case, with a '/') in any letter case.
// The search is anchored on the '/', which has no letter case and is rare in
// mail text: one memchr finds the few places to compare, where a letter would
// need two (both cases) and stop at nearly every word.
bool containsNoCase(std::string_view bytes, std::string_view word) {
    const std::size_t slash = word.find('/');
    const char* data = bytes.data();
    std::size_t from = slash;
    while (from < bytes.size()) {
        const void* p = std::memchr(data + from, '/', bytes.size() - from);
        if (!p) return false;
        const std::size_t hit = std::size_t(static_cast<const char*>(p) - data);
        const std::size_t start = hit - slash;
        if (start + word.size() > bytes.size()) return false;
        std::size_t k = 0;
        while (k < word.size() && asciiLower(data[start + k]) == word[k]) ++k;
        if (k == word.size()) return true;
        from = hit + 1;
    }
    return false;
}

constexpr std::string_view kCalendarType = "text/calendar";

bool mentionsCalendar(std::string_view bytes) {
    return containsNoCase(bytes, kCalendarType);
}

// Parses the stream's message and looks for an invitation in its MIME tree
// (the stream is released).
bool holdsInvitation(GMimeStream* stream) {
    GMimeParserOptions* options = gmimeParserOptions();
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

// mentionsCalendar for the open file, read a chunk at a time from its start.
bool fileMentionsCalendar(int fd) {
    std::string chunk(1 << 20, '\0');
    std::size_t kept = 0;  // the end of the chunk before, where the word may begin
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, chunk.data() + kept, chunk.size() - kept, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        offset += n;
        const std::size_t size = kept + std::size_t(n);
        if (mentionsCalendar(std::string_view(chunk.data(), size))) return true;
        kept = std::min(size, kCalendarType.size() - 1);
        std::memmove(chunk.data(), chunk.data() + size - kept, kept);
    }
}

}  // namespace

bool isMeetingRequestMessage(std::string_view bytes) {
    // Most mail never names the type; only those that do are parsed.
    if (!mentionsCalendar(bytes)) return false;
    return holdsInvitation(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
}

bool isMeetingRequest(const std::filesystem::path& file, std::string& headerBlock) {
    headerBlock.clear();
    try {
        // The header block tells most mail apart without reading the rest.
        bool cut = false;
        headerBlock = maildir::readHeaderBlock(file, &cut);
        // A header that never ends leaves no body to hold an invitation.
        if (cut) return false;
        if (!containsNoCase(headerBlock, "multipart/") && !mentionsCalendar(headerBlock))
            return false;
        maildir::OpenedMessage opened = maildir::openMessage(file, kParsedInMemoryUpTo);
        if (opened.fd < 0) return isMeetingRequestMessage(opened.bytes);
        // A large file is searched a chunk at a time and, when it names the
        // type, parsed from the file itself, its parts left unread.
        if (!fileMentionsCalendar(opened.fd)) {
            ::close(opened.fd);
            return false;
        }
        return holdsInvitation(g_mime_stream_fs_new_with_bounds(opened.fd, 0, -1));
    } catch (const std::exception&) {
        return false;
    }
}

bool isMeetingRequest(const std::filesystem::path& file) {
    std::string headerBlock;
    return isMeetingRequest(file, headerBlock);
}

}  // namespace mailclient::store
