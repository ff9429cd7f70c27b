#include "mailclient/model/store/mime_message.h"
#include "mailclient/model/store/charset_text.h"

#include "mailclient/model/store/gmime_setup.h"
#include "mailclient/model/store/header_block.h"
#include "mailclient/model/store/header_fields.h"
#include "mailclient/model/store/header_text.h"
#include "mailclient/model/store/store_error.h"
#include "platform/core/codepage.h"
#include "platform/core/html_text.h"

#include <gmime/gmime.h>

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace mailclient::store {
namespace {

// A leaf of the MIME tree with the multipart that holds it (none at the top).
struct Leaf {
    GMimeObject* object;
    GMimeMultipart* parent;
    bool inAlternative;
};

void collectLeaves(GMimeObject* object, GMimeMultipart* parent, bool inAlternative,
                   std::vector<Leaf>& out) {
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        bool alternative = type && g_mime_content_type_is_type(type, "multipart", "alternative");
        int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            collectLeaves(g_mime_multipart_get_part(multipart, i), multipart, alternative, out);
        return;
    }
    out.push_back({object, parent, inAlternative});
}

// True when every field of the object and of the objects in it (parts,
// forwarded messages) ended with a line end as GMime read it. GMime writes a
// field's value as it read it, so one cut short (by a NUL byte, or by the end
// of the bytes) would run into what follows it: the next field, or the body
// for want of the empty line. Walked without recursion, however deep.
bool fieldsEnded(GMimeObject* top) {
    std::vector<GMimeObject*> pending{top};
    while (!pending.empty()) {
        GMimeObject* object = pending.back();
        pending.pop_back();
        if (!object) continue;
        GMimeHeaderList* list = g_mime_object_get_header_list(object);
        const int count = list ? g_mime_header_list_get_count(list) : 0;
        for (int i = 0; i < count; ++i) {
            const char* raw =
                g_mime_header_get_raw_value(g_mime_header_list_get_header_at(list, i));
            const std::size_t length = raw ? std::strlen(raw) : 0;
            if (length == 0 || raw[length - 1] != '\n') return false;
        }
        if (GMIME_IS_MESSAGE(object)) {
            pending.push_back(g_mime_message_get_mime_part(GMIME_MESSAGE(object)));
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (inner) pending.push_back(GMIME_OBJECT(inner));
        } else if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            for (int i = g_mime_multipart_get_count(multipart); i-- > 0;)
                pending.push_back(g_mime_multipart_get_part(multipart, i));
        }
    }
    return true;
}

// True when the fields of the message and of its top part, in the order
// GMime read them, are the lines of `block` (CR LF separated) one for one,
// each name and raw value as the line holds it: what GMime writes of them is
// then those lines. Told without writing them out, as nearly every message
// is so.
bool fieldsAreLines(GMimeMessage* message, std::string_view block) {
    GMimeObject* top = g_mime_message_get_mime_part(message);
    GMimeHeaderList* lists[2] = {g_mime_object_get_header_list(GMIME_OBJECT(message)),
                                 top ? g_mime_object_get_header_list(top) : nullptr};
    int next[2] = {0, 0};
    const int counts[2] = {lists[0] ? g_mime_header_list_get_count(lists[0]) : 0,
                           lists[1] ? g_mime_header_list_get_count(lists[1]) : 0};
    std::size_t pos = 0;
    for (;;) {
        // The field read first of the two lists' next ones.
        GMimeHeader* h = nullptr;
        int from = 0;
        for (int l = 0; l < 2; ++l) {
            if (next[l] >= counts[l]) continue;
            GMimeHeader* candidate = g_mime_header_list_get_header_at(lists[l], next[l]);
            if (!h || g_mime_header_get_offset(candidate) < g_mime_header_get_offset(h)) {
                h = candidate;
                from = l;
            }
        }
        if (!h) return pos == block.size();
        ++next[from];
        const std::string_view name = g_mime_header_get_name(h);
        const char* raw = g_mime_header_get_raw_value(h);
        if (!raw || block.substr(pos, name.size()) != name) return false;
        pos += name.size();
        if (pos >= block.size() || block[pos] != ':') return false;
        ++pos;
        for (const char* r = raw; *r; ++r) {
            if (*r != '\n') {
                if (pos >= block.size() || block[pos] != *r) return false;
                ++pos;
            } else if (r != raw && r[-1] == '\r') {
                return false;  // written with LF, read back as a CR LF line end
            } else if (r[1] != '\0' || pos != block.size()) {  // the block's last line ends it
                if (block.substr(pos, 2) != "\r\n") return false;
                pos += 2;
            }
        }
    }
}

bool isAttachmentDisposition(GMimeObject* object) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

bool isText(GMimeObject* object, const char* subtype) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return type && GMIME_IS_PART(object) && g_mime_content_type_is_type(type, "text", subtype);
}

// Hands the first `limit` decoded bytes of a leaf part to `take`, a chunk at
// a time, read through a decoding filter so that nothing past them is decoded
// or held.
template <typename Take>
void readDecodedStart(GMimeObject* object, std::size_t limit, Take take) {
    if (!GMIME_IS_PART(object)) return;
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    if (!content) return;
    GMimeStream* raw = g_mime_data_wrapper_get_stream(content);
    if (!raw) return;
    g_mime_stream_reset(raw);
    GMimeStream* filtered = g_mime_stream_filter_new(raw);
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 ||
        encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
        encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
        GMimeFilter* decoder = g_mime_filter_basic_new(encoding, FALSE);
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), decoder);
        g_object_unref(decoder);
    }
    char buffer[65536];
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n =
            g_mime_stream_read(filtered, buffer, std::min(sizeof buffer, limit - done));
        if (n <= 0) break;
        take(std::string_view(buffer, std::size_t(n)));
        done += std::size_t(n);
    }
    g_object_unref(filtered);
}

// The first `limit` decoded bytes of a leaf part; `more` (when given) tells
// whether the part has more, found by decoding one byte further.
std::string decodedStart(GMimeObject* object, std::size_t limit, bool* more) {
    std::string out;
    const std::size_t wanted =
        more && limit < std::numeric_limits<std::size_t>::max() ? limit + 1 : limit;
    readDecodedStart(object, wanted, [&](std::string_view chunk) { out.append(chunk); });
    if (more) *more = out.size() > limit;
    if (out.size() > limit) out.resize(limit);
    return out;
}

// Writes a leaf's decoded bytes to `sink`: a part's content without its
// transfer encoding, a forwarded message as its text. -1 when a write failed.
ssize_t writeDecoded(GMimeObject* object, GMimeStream* sink) {
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        return inner ? g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, sink) : 0;
    }
    if (!GMIME_IS_PART(object)) return 0;
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    return content ? g_mime_data_wrapper_write_to_stream(content, sink) : 0;
}

// What `write` writes to a stream, written to the open file `fd` as it comes:
// 0, or the system's error (errno) of a write that failed. A pipe stream
// writes what it is given at once and its flush does nothing (a file
// stream's would fsync each time a part's filter is flushed; the caller
// flushes the file once).
template <typename Write>
int writtenToFile(int fd, Write write) {
    GMimeStream* out = g_mime_stream_pipe_new(fd);
    g_mime_stream_pipe_set_owner(GMIME_STREAM_PIPE(out), FALSE);
    errno = 0;
    int err = 0;
    if (write(out) < 0) err = errno != 0 ? errno : EIO;
    g_object_unref(out);
    return err;
}

// What `write` writes to a stream, as bytes (a NUL byte among them ends
// nothing), or only their number: counted as they come, never held.
template <typename Write>
std::string writtenBytes(Write write) {
    GMimeStream* memory = g_mime_stream_mem_new();
    write(memory);
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    std::string out(reinterpret_cast<const char*>(array->data), array->len);
    g_object_unref(memory);
    return out;
}
template <typename Write>
std::size_t writtenSize(Write write) {
    GMimeStream* counter = g_mime_stream_null_new();
    write(counter);
    const std::size_t size = GMIME_STREAM_NULL(counter)->written;
    g_object_unref(counter);
    return size;
}

std::string decodedBytes(GMimeObject* object) {
    return writtenBytes([&](GMimeStream* sink) { writeDecoded(object, sink); });
}

// An attachment of any size is counted, never held.
std::size_t decodedSize(GMimeObject* object) {
    return writtenSize([&](GMimeStream* sink) { writeDecoded(object, sink); });
}

std::string decodedText(GMimeObject* object,
                        std::size_t limit = std::numeric_limits<std::size_t>::max(),
                        bool* more = nullptr) {
    if (more) *more = false;
    std::string bytes = limit == std::numeric_limits<std::size_t>::max()
                            ? decodedBytes(object)
                            : decodedStart(object, limit, more);
    GMimeContentType* type = g_mime_object_get_content_type(object);
    const char* charset = type ? g_mime_content_type_get_parameter(type, "charset") : nullptr;
    if (charset && *charset) return charsetToUtf8(charset, bytes);
    return bytesToUtf8(bytes);
}

std::string fileNameOf(GMimeObject* object) {
    const char* name = nullptr;
    if (GMIME_IS_PART(object)) name = g_mime_part_get_filename(GMIME_PART(object));
    if (!name) {
        GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
        if (disposition) name = g_mime_content_disposition_get_parameter(disposition, "filename");
    }
    if (!name) {
        GMimeContentType* type = g_mime_object_get_content_type(object);
        if (type) name = g_mime_content_type_get_parameter(type, "name");
    }
    return name ? bytesToUtf8(name) : std::string();
}

GMimeTextPart* newTextPart(const char* subtype, const std::string& utf8) {
    GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
    g_mime_text_part_set_charset(part, "utf-8");
    g_mime_text_part_set_text(part, utf8.c_str());
    g_mime_part_set_content_encoding(
        GMIME_PART(part),
        g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
    return part;
}

// Parses the stream's bytes as a message with our parser options (the
// stream is released); null when GMime finds none.
GMimeMessage* parseStream(GMimeStream* stream) {
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
    GMimeMessage* message = g_mime_parser_construct_message(parser, gmimeParserOptions());
    g_object_unref(parser);
    g_object_unref(stream);
    if (message && !g_mime_message_get_mime_part(message)) {
        GMimeTextPart* empty = newTextPart("plain", "");
        g_mime_message_set_mime_part(message, GMIME_OBJECT(empty));
        g_object_unref(empty);
    }
    return message;
}

// Parses bytes as a message with our parser options; null when GMime finds none.
GMimeMessage* parseWithGMime(std::string_view bytes) {
    return parseStream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
}

bool isPlainFieldNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// The message with only the fields that shape its MIME tree: the first field
// (so the header is never empty), the Content-* fields and MIME-Version,
// followed by the empty line and the body as they are. Parsing this gives the
// same parts as the whole message at a third of the cost, since GMime makes
// an object of every field. Nothing when the header block holds a line whose
// reading by GMime is not plain (no simple "Name:" field, a NUL byte, no end):
// such a message is parsed whole.
// Gives the kept field lines in `out` and where the empty line begins.
std::optional<std::size_t> contentFieldsOnly(std::string_view bytes, std::string& out) {
    std::size_t pos = 0;
    bool keep = false;
    bool first = true;
    while (pos < bytes.size()) {
        std::size_t eol = bytes.find('\n', pos);
        if (eol == std::string_view::npos) return std::nullopt;  // no empty line ends the header
        std::string_view line = bytes.substr(pos, eol + 1 - pos);
        if (line == "\n" || line == "\r\n") return pos;
        if (line.find('\0') != std::string_view::npos) return std::nullopt;
        if (line[0] == ' ' || line[0] == '\t') {
            if (first) return std::nullopt;
        } else {
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) return std::nullopt;
            for (char c : line.substr(0, colon))
                if (!isPlainFieldNameChar(c)) return std::nullopt;
            std::string_view name = line.substr(0, colon);
            keep = first || (name.size() > 8 && strncasecmp(name.data(), "Content-", 8) == 0) ||
                   (name.size() == 12 && strncasecmp(name.data(), "MIME-Version", 12) == 0);
            first = false;
        }
        if (keep) out.append(line);
        pos = eol + 1;
    }
    return std::nullopt;
}

// The content view (contentFieldsOnly) parsed; null when the message is to
// be parsed whole. The view's bytes are gathered straight into the buffer
// that GMime keeps, so a large body is held once more, not twice.
GMimeMessage* parseContentView(std::string_view bytes) {
    std::string fields;
    const std::optional<std::size_t> body = contentFieldsOnly(bytes, fields);
    if (!body) return nullptr;
    const std::size_t bodySize = bytes.size() - *body;
    if (fields.size() + bodySize > std::numeric_limits<guint>::max()) return nullptr;
    GByteArray* array = g_byte_array_sized_new(guint(fields.size() + bodySize));
    g_byte_array_append(array, reinterpret_cast<const guint8*>(fields.data()),
                        guint(fields.size()));
    g_byte_array_append(array, reinterpret_cast<const guint8*>(bytes.data() + *body),
                        guint(bodySize));
    // The stream owns the array from here on.
    return parseStream(g_mime_stream_mem_new_with_byte_array(array));
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// True for a Content-Type value that makes the body one plain text whose
// ASCII bytes GMime hands out unchanged: "text/plain" with no parameter
// but a charset that keeps ASCII, "format" and "delsp".
bool isPlainAsciiTextType(std::string_view value) {
    std::size_t semi = value.find(';');
    if (!equalsNoCase(trimmed(value.substr(0, semi)), "text/plain")) return false;
    while (semi != std::string_view::npos) {
        value.remove_prefix(semi + 1);
        semi = value.find(';');
        const std::string_view parameter = trimmed(value.substr(0, semi));
        if (parameter.empty()) continue;
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) return false;
        const std::string_view name = trimmed(parameter.substr(0, equals));
        std::string_view v = trimmed(parameter.substr(equals + 1));
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        for (char c : v)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
                  c == ':'))
                return false;
        if (equalsNoCase(name, "charset")) {
            if (!keepsAscii(v)) return false;
        } else if (!equalsNoCase(name, "format") && !equalsNoCase(name, "delsp")) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> MimeMessage::plainBodyOf(std::string_view bytes, std::size_t maxBytes) {
    std::string fields;
    const std::optional<std::size_t> blank = contentFieldsOnly(bytes, fields);
    if (!blank) return std::nullopt;
    // The kept fields: the first field, Content-* and MIME-Version. A type
    // and a transfer encoding at most once each, nothing else of Content-*.
    int types = 0, encodings = 0;
    for (const auto& [name, value] : splitHeaderFields(fields)) {
        const std::string unfolded = unfoldHeader(value);
        if (equalsNoCase(name, "Content-Type")) {
            if (++types > 1 || !isPlainAsciiTextType(unfolded)) return std::nullopt;
        } else if (equalsNoCase(name, "Content-Transfer-Encoding")) {
            const std::string_view encoding = trimmed(unfolded);
            if (++encodings > 1 ||
                !(equalsNoCase(encoding, "7bit") || equalsNoCase(encoding, "8bit") ||
                  equalsNoCase(encoding, "binary")))
                return std::nullopt;
        } else if (name.size() >= 8 && strncasecmp(name.data(), "Content-", 8) == 0) {
            return std::nullopt;
        }
    }
    std::size_t start = *blank + (bytes[*blank] == '\r' ? 2 : 1);
    std::string_view body = bytes.substr(std::min(start, bytes.size()));
    body = body.substr(0, std::min(body.size(), maxBytes));
    if (!isAscii(body)) return std::nullopt;
    return std::string(body);
}

// How a message is written back: by GMime, as its own bytes with a new
// subject field (`header` then the header written before those of the body),
// or not at all; `header` is else the header block GMime writes.
namespace {
struct WritePlan {
    enum How { GMime, Splice, Refused } how;
    std::string header;
};
}  // namespace

struct MimeMessage::Impl {
    // The whole message; parsed on first need (header fields, changes,
    // output) when the content view serves the reads.
    GMimeMessage* message = nullptr;
    // The parts parsed from the Content-* fields and the body alone
    // (contentFieldsOnly): bodies and attachments are read from it until the
    // whole message is parsed.
    GMimeMessage* contentView = nullptr;
    // The bytes, kept until the whole message is parsed from them.
    std::string source;
    // Parsed from a file (parseFile): the parts' contents are read from it.
    bool fromFile = false;
    // The header lines as parsed from the bytes, CR LF separated. GMime files
    // the Content-* fields with the top MIME part, so its header list alone
    // is not the message's header block.
    std::string parsedHeaders;
    // Where the header block of the bytes parsed ends and their body begins.
    HeaderBounds bounds;
    // The bytes of a message that GMime would not write back as it was
    // (writesBack): the message's bytes, or of one parsed from its file its
    // header. Such a message with no change but its subject is written from
    // them, its subject field spliced in.
    std::optional<std::string> original;
    // The file of a message parsed from it (parseFile), for its body bytes.
    GMimeStream* file = nullptr;
    // Set by every change: the header block then comes from the new bytes.
    bool changed = false;
    bool subjectSet = false;
    // Changes to the MIME tree or to a part's fields: bodies, attachments.
    bool treeChanged = false;
    // How the message is written, decided once per change.
    std::optional<WritePlan> plan;
    // The attachment list, decoded once until the next change.
    std::optional<std::vector<AttachmentInfo>> attachments;
    void markChanged(bool tree) {
        whole();
        changed = true;
        treeChanged = treeChanged || tree;
        plan.reset();
        attachments.reset();
    }
    ~Impl() {
        if (message) g_object_unref(message);
        if (contentView) g_object_unref(contentView);
        if (file) g_object_unref(file);
    }

    // True when GMime writes the whole message, as parsed, back as it was:
    // every field of its header as it was, each ended by a line end, and
    // every field in its parts ended too (fieldsEnded). A damaged header is
    // not: GMime drops lines that are no field, ends a field at a NUL byte
    // and leaves a field cut short by the end of the bytes without a line
    // end, so that no empty line ends the header.
    bool writesBack() const {
        if (!fieldsEnded(GMIME_OBJECT(message)) || !holdsOnlyFields(parsedHeaders)) return false;
        if (fieldsAreLines(message, withoutMboxLine(parsedHeaders))) return true;
        char* headers = g_mime_object_get_headers(GMIME_OBJECT(message), nullptr);
        const bool same =
            keepsHeaderFields(parsedHeaders, headers ? headers : "", ReplacedFields::None);
        g_free(headers);
        return same;
    }

    // The new Subject field as GMime made it ("Subject: ...\n"); "" when the
    // subject is unchanged.
    std::string subjectField() {
        if (!subjectSet) return {};
        GMimeHeaderList* list = g_mime_object_get_header_list(GMIME_OBJECT(whole()));
        GMimeHeader* h = g_mime_header_list_get_header(list, "Subject");
        const char* raw = h ? g_mime_header_get_raw_value(h) : nullptr;
        return raw ? std::string(g_mime_header_get_name(h)) + ":" + raw : std::string();
    }

    // A message that GMime would not write back as it was (writesBack), with
    // no change but its subject, is written from its own bytes with the new
    // subject field spliced in. Any other message is written by GMime, as
    // ever, when what it writes keeps every field of the header but those
    // changed, each ended; else it is not written at all.
    const WritePlan& writePlan() {
        if (plan) return *plan;
        whole();
        if (original && !treeChanged) {
            plan = WritePlan{WritePlan::Splice,
                             headerWithSubject(std::string_view(*original).substr(0, bounds.body),
                                               subjectField())};
            return *plan;
        }
        char* headers = g_mime_object_get_headers(GMIME_OBJECT(message), nullptr);
        std::string written = headers ? headers : "";
        g_free(headers);
        const ReplacedFields replaced =
            treeChanged ? (subjectSet ? ReplacedFields::SubjectAndMime : ReplacedFields::Mime)
                        : (subjectSet ? ReplacedFields::Subject : ReplacedFields::None);
        const bool keeps = keepsHeaderFields(parsedHeaders, written, replaced) &&
                           fieldsEnded(GMIME_OBJECT(message));
        plan = WritePlan{keeps ? WritePlan::GMime : WritePlan::Refused, std::move(written)};
        return *plan;
    }

    // The plan of a message that can be written back faithfully; throws
    // for one that cannot, before anything is written.
    const WritePlan& writablePlan() {
        const WritePlan& p = writePlan();
        if (p.how == WritePlan::Refused)
            throw StoreError(StoreErrorKind::InvalidInput,
                             "a damaged header block that cannot be written back");
        return p;
    }

    // Writes the message to `sink` as planned (writablePlan): the bytes
    // written, or -1 when a write failed.
    gint64 write(GMimeStream* sink) {
        const WritePlan& p = writablePlan();
        if (p.how == WritePlan::GMime)
            return g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, sink);
        if (!p.header.empty() && g_mime_stream_write(sink, p.header.data(), p.header.size()) < 0)
            return -1;
        gint64 body = 0;
        if (file) {
            GMimeStream* rest = g_mime_stream_substream(file, gint64(bounds.body), -1);
            body = g_mime_stream_write_to_stream(rest, sink);
            g_object_unref(rest);
        } else if (original->size() > bounds.body) {
            body = g_mime_stream_write(sink, original->data() + bounds.body,
                                       original->size() - bounds.body);
        }
        return body < 0 ? -1 : gint64(p.header.size()) + body;
    }

    GMimeMessage* whole() {
        if (!message) {
            message = parseWithGMime(source);
            // The content view parsed the same bytes, so GMime finds a message.
            if (!message) throw StoreError(StoreErrorKind::InvalidInput, "not a mail message");
            if (!writesBack()) original.emplace(std::move(source));
            source.clear();
            source.shrink_to_fit();
            if (contentView) {
                g_object_unref(contentView);
                contentView = nullptr;
            }
        }
        return message;
    }

    GMimeObject* top() const {
        return g_mime_message_get_mime_part(message ? message : contentView);
    }

    std::vector<Leaf> leaves() const {
        std::vector<Leaf> out;
        if (GMimeObject* t = top()) collectLeaves(t, nullptr, false, out);
        return out;
    }

    // The parts that make the body: the first plain and the first HTML text
    // that are not attachments.
    GMimeObject* bodyPart(const char* subtype) const {
        for (const Leaf& leaf : leaves())
            if (isText(leaf.object, subtype) && !isAttachmentDisposition(leaf.object))
                return leaf.object;
        return nullptr;
    }

    std::vector<Leaf> attachmentLeaves() const {
        GMimeObject* plain = bodyPart("plain");
        GMimeObject* html = bodyPart("html");
        std::vector<Leaf> out;
        for (const Leaf& leaf : leaves()) {
            if (leaf.object == plain || leaf.object == html) continue;
            bool attachment =
                isAttachmentDisposition(leaf.object) || !fileNameOf(leaf.object).empty();
            if (!attachment && !leaf.inAlternative) {
                // A text part without a name inside a mixed message is body text
                // the client does not show separately; other leaves are attachments.
                attachment = !(GMIME_IS_PART(leaf.object) &&
                               (isText(leaf.object, "plain") || isText(leaf.object, "html")));
            }
            if (attachment) out.push_back(leaf);
        }
        return out;
    }

    // Adds an attachment whose content is the stream (taken over).
    void addAttachment(const std::string& fileName, GMimeStream* stream) {
        try {
            markChanged(true);
        } catch (...) {
            g_object_unref(stream);
            throw;
        }
        GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
        GMimeDataWrapper* wrapper =
            g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
        g_mime_part_set_content(part, wrapper);
        g_object_unref(wrapper);
        g_object_unref(stream);
        g_mime_object_set_disposition(GMIME_OBJECT(part), "attachment");
        g_mime_part_set_filename(part, fileName.c_str());
        g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);

        GMimeObject* t = top();
        GMimeContentType* type = t ? g_mime_object_get_content_type(t) : nullptr;
        if (t && GMIME_IS_MULTIPART(t) && type &&
            g_mime_content_type_is_type(type, "multipart", "mixed")) {
            g_mime_multipart_add(GMIME_MULTIPART(t), GMIME_OBJECT(part));
        } else {
            GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
            if (t) g_mime_multipart_add(mixed, t);
            g_mime_multipart_add(mixed, GMIME_OBJECT(part));
            g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
            g_object_unref(mixed);
        }
        g_object_unref(part);
    }

    // Rebuilds the MIME tree as body (+ attachments), keeping the attachments.
    void rebuild(const std::string& plainText, const std::string* htmlText) {
        std::vector<GMimeObject*> kept;
        for (const Leaf& leaf : attachmentLeaves()) {
            g_object_ref(leaf.object);
            kept.push_back(leaf.object);
        }
        GMimeObject* body;
        GMimeTextPart* plain = newTextPart("plain", plainText);
        if (htmlText) {
            GMimeMultipart* alternative = g_mime_multipart_new_with_subtype("alternative");
            g_mime_multipart_add(alternative, GMIME_OBJECT(plain));
            g_object_unref(plain);
            GMimeTextPart* html = newTextPart("html", *htmlText);
            g_mime_multipart_add(alternative, GMIME_OBJECT(html));
            g_object_unref(html);
            body = GMIME_OBJECT(alternative);
        } else {
            body = GMIME_OBJECT(plain);
        }
        if (kept.empty()) {
            g_mime_message_set_mime_part(message, body);
            g_object_unref(body);
            return;
        }
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, body);
        g_object_unref(body);
        for (GMimeObject* object : kept) {
            // Detach from the old tree first so the object has one parent.
            g_mime_multipart_add(mixed, object);
            g_object_unref(object);
        }
        g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
        g_object_unref(mixed);
    }
};

MimeMessage::MimeMessage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MimeMessage::MimeMessage(MimeMessage&&) noexcept = default;
MimeMessage& MimeMessage::operator=(MimeMessage&&) noexcept = default;
MimeMessage::~MimeMessage() = default;

MimeMessage MimeMessage::parse(std::string_view bytes) {
    return parse(bytes, nullptr);
}

MimeMessage MimeMessage::parseOwned(std::string bytes) {
    const std::string_view view = bytes;
    return parse(view, &bytes);
}

MimeMessage MimeMessage::parseFile(int fd, std::string_view headerBlock) {
    // The stream owns the file from here on; its substreams (the parts'
    // contents, as the parser keeps a seekable stream) hold it open.
    GMimeStream* stream = g_mime_stream_fs_new_with_bounds(fd, 0, -1);
    auto impl = std::make_unique<Impl>();
    impl->file = stream;
    g_object_ref(stream);
    impl->message = parseStream(stream);
    if (!impl->message) throw StoreError(StoreErrorKind::InvalidInput, "not a mail message");
    impl->parsedHeaders = headerBlockCrLf(headerBlock);
    impl->bounds = headerBoundsOf(headerBlock);
    if (!impl->writesBack()) impl->original.emplace(headerBlock.substr(0, impl->bounds.body));
    impl->fromFile = true;
    return MimeMessage(std::move(impl));
}

MimeMessage MimeMessage::parse(std::string_view bytes, std::string* owned) {
    auto impl = std::make_unique<Impl>();
    impl->parsedHeaders = headerBlockCrLf(bytes);
    impl->bounds = headerBoundsOf(bytes);
    impl->contentView = parseContentView(bytes);
    if (impl->contentView) {
        if (owned)
            impl->source = std::move(*owned);
        else
            impl->source.assign(bytes);
    } else {
        impl->message = parseWithGMime(bytes);
        if (!impl->message) throw StoreError(StoreErrorKind::InvalidInput, "not a mail message");
        if (!impl->writesBack()) {
            if (owned)
                impl->original.emplace(std::move(*owned));
            else
                impl->original.emplace(bytes);
        }
    }
    return MimeMessage(std::move(impl));
}

std::string MimeMessage::header(std::string_view name) const {
    GMimeHeaderList* list = g_mime_object_get_header_list(GMIME_OBJECT(impl_->whole()));
    GMimeHeader* h = g_mime_header_list_get_header(list, std::string(name).c_str());
    if (!h) return {};
    const char* raw = g_mime_header_get_raw_value(h);
    return raw ? raw : "";
}

std::string MimeMessage::subject() const {
    return decodeHeaderText(header("Subject"));
}

Mailbox MimeMessage::sender() const {
    return senderOf(headerBlock());
}

std::vector<Mailbox> MimeMessage::replyTo() const {
    return parseAddresses(header("Reply-To"));
}

std::vector<Recipient> MimeMessage::recipients() const {
    std::vector<Recipient> out;
    const std::pair<const char*, RecipientType> kinds[] = {
        {"To", RecipientType::To}, {"Cc", RecipientType::Cc}, {"Bcc", RecipientType::Bcc}};
    GMimeHeaderList* list = g_mime_object_get_header_list(GMIME_OBJECT(impl_->whole()));
    int count = g_mime_header_list_get_count(list);
    for (const auto& [name, type] : kinds) {
        // Every header of that name counts (some mail repeats To:).
        for (int i = 0; i < count; ++i) {
            GMimeHeader* h = g_mime_header_list_get_header_at(list, i);
            if (strcasecmp(g_mime_header_get_name(h), name) != 0) continue;
            const char* raw = g_mime_header_get_raw_value(h);
            for (Mailbox& m : parseAddresses(raw ? raw : "")) out.push_back({type, std::move(m)});
        }
    }
    return out;
}

std::string MimeMessage::headerBlock() const {
    if (!impl_->changed) return impl_->parsedHeaders;
    return headerBlockCrLf(impl_->writePlan().header);
}

std::string MimeMessage::body(std::size_t maxBytes, bool* more) const {
    if (more) *more = false;
    if (GMimeObject* plain = impl_->bodyPart("plain")) return decodedText(plain, maxBytes, more);
    if (GMimeObject* html = impl_->bodyPart("html"))
        return platform::htmlToText(decodedText(html, maxBytes, more));
    return {};
}

std::string MimeMessage::htmlBody(std::size_t maxBytes, bool* more) const {
    if (more) *more = false;
    GMimeObject* html = impl_->bodyPart("html");
    return html ? decodedText(html, maxBytes, more) : std::string();
}

std::size_t MimeMessage::htmlBodyBytes(std::size_t atMost) const {
    GMimeObject* html = impl_->bodyPart("html");
    std::size_t size = 0;
    if (html) readDecodedStart(html, atMost, [&](std::string_view chunk) { size += chunk.size(); });
    return size;
}

const std::vector<AttachmentInfo>& MimeMessage::attachments() const {
    if (impl_->attachments) return *impl_->attachments;
    std::vector<AttachmentInfo> out;
    for (const Leaf& leaf : impl_->attachmentLeaves()) {
        AttachmentInfo info;
        info.fileName = fileNameOf(leaf.object);
        const char* description = g_mime_object_get_header(leaf.object, "Content-Description");
        info.displayName = description ? decodeHeaderText(description) : info.fileName;
        if (GMimeContentType* type = g_mime_object_get_content_type(leaf.object)) {
            const char* t = g_mime_content_type_get_media_type(type);
            const char* s = g_mime_content_type_get_media_subtype(type);
            info.contentType = std::string(t ? t : "application") + "/" + (s ? s : "octet-stream");
        }
        info.size = decodedSize(leaf.object);
        out.push_back(std::move(info));
    }
    impl_->attachments = std::move(out);
    return *impl_->attachments;
}

std::string MimeMessage::attachmentContent(std::size_t index) const {
    auto leaves = impl_->attachmentLeaves();
    if (index >= leaves.size()) throw StoreError(StoreErrorKind::NotFound, "no such attachment");
    return decodedBytes(leaves[index].object);
}

int MimeMessage::writeAttachmentTo(std::size_t index, int fd) const {
    auto leaves = impl_->attachmentLeaves();
    if (index >= leaves.size()) throw StoreError(StoreErrorKind::NotFound, "no such attachment");
    return writtenToFile(fd,
                         [&](GMimeStream* out) { return writeDecoded(leaves[index].object, out); });
}

int MimeMessage::importance() const {
    std::string importance = unfoldHeader(header("Importance"));
    if (strcasecmp(importance.c_str(), "high") == 0) return 2;
    if (strcasecmp(importance.c_str(), "low") == 0) return 0;
    std::string priority = unfoldHeader(header("X-Priority"));
    if (!priority.empty()) {
        if (priority[0] == '1' || priority[0] == '2') return 2;
        if (priority[0] == '4' || priority[0] == '5') return 0;
    }
    return 1;
}

bool MimeMessage::readReceiptRequested() const {
    return !unfoldHeader(header("Disposition-Notification-To")).empty() ||
           !unfoldHeader(header("Return-Receipt-To")).empty();
}

void MimeMessage::setSubject(const std::string& utf8) {
    impl_->markChanged(false);
    impl_->subjectSet = true;
    g_mime_message_set_subject(impl_->whole(), utf8.c_str(), "utf-8");
}

void MimeMessage::setBody(const std::string& utf8) {
    impl_->markChanged(true);
    impl_->rebuild(utf8, nullptr);
}

void MimeMessage::setHtmlBody(const std::string& utf8) {
    impl_->markChanged(true);
    GMimeObject* html = impl_->bodyPart("html");
    if (utf8.empty()) {
        if (html) impl_->rebuild(body(), nullptr);
        return;
    }
    if (html && GMIME_IS_TEXT_PART(html)) {
        // In place: keeps related images and the rest of the structure.
        g_mime_text_part_set_charset(GMIME_TEXT_PART(html), "utf-8");
        g_mime_text_part_set_text(GMIME_TEXT_PART(html), utf8.c_str());
        g_mime_part_set_content_encoding(GMIME_PART(html),
                                         g_mime_part_get_best_content_encoding(
                                             GMIME_PART(html), GMIME_ENCODING_CONSTRAINT_7BIT));
        return;
    }
    std::string plain = body();
    impl_->rebuild(plain, &utf8);
}

void MimeMessage::deleteAttachment(std::size_t index) {
    impl_->whole();  // the leaves to change are those of the whole message
    auto leaves = impl_->attachmentLeaves();
    if (index >= leaves.size()) throw StoreError(StoreErrorKind::NotFound, "no such attachment");
    impl_->markChanged(true);
    const Leaf& leaf = leaves[index];
    if (!leaf.parent) {
        // The whole message was the attachment: an empty text remains.
        GMimeTextPart* empty = newTextPart("plain", "");
        g_mime_message_set_mime_part(impl_->message, GMIME_OBJECT(empty));
        g_object_unref(empty);
        return;
    }
    g_mime_multipart_remove(leaf.parent, leaf.object);
    if (g_mime_multipart_get_count(leaf.parent) == 0) {
        // An empty multipart is not valid MIME; put an empty text in its place.
        GMimeTextPart* empty = newTextPart("plain", "");
        g_mime_multipart_add(leaf.parent, GMIME_OBJECT(empty));
        g_object_unref(empty);
    }
}

void MimeMessage::addAttachment(const std::string& fileName, std::string_view bytes) {
    impl_->addAttachment(fileName, g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
}

void MimeMessage::addAttachmentFile(const std::string& fileName, int fd) {
    impl_->addAttachment(fileName, g_mime_stream_fs_new_with_bounds(fd, 0, -1));
}

void MimeMessage::setAttachmentDisplayName(std::size_t index, const std::string& utf8) {
    impl_->whole();  // the leaves to change are those of the whole message
    auto leaves = impl_->attachmentLeaves();
    if (index >= leaves.size()) throw StoreError(StoreErrorKind::NotFound, "no such attachment");
    impl_->markChanged(true);
    g_mime_object_set_header(leaves[index].object, "Content-Description", utf8.c_str(), "utf-8");
}

bool MimeMessage::canWriteBack() const {
    return impl_->writePlan().how != WritePlan::Refused;
}

std::string MimeMessage::serialize() const {
    impl_->writablePlan();
    return writtenBytes([&](GMimeStream* sink) { impl_->write(sink); });
}

int MimeMessage::writeTo(int fd) const {
    impl_->writablePlan();
    return writtenToFile(fd, [&](GMimeStream* out) { return impl_->write(out); });
}

std::size_t MimeMessage::serializedSize() const {
    impl_->writablePlan();
    return writtenSize([&](GMimeStream* sink) { impl_->write(sink); });
}

bool MimeMessage::readsFromFile() const {
    return impl_->fromFile;
}

}  // namespace mailclient::store
