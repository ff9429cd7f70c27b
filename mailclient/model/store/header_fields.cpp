/*
 * Reads raw header blocks: it splits them into name/value fields, looks fields up, and parses
 * addresses and dates. Fields end at the first empty line; a line starting with space or tab
 * continues the field before it, joined with "\n", and a line without a colon is skipped. Address
 * lists of plain mailboxes are read by hand; anything else goes through GMime with the shared
 * parser options. List and check code uses readFirstFields, which reads only the first field of
 * each wanted name in one pass, and gives the same values splitHeaderFields and findField would.
 */
#include "mailclient/model/store/header_fields.h"

#include "mailclient/model/store/gmime_setup.h"
#include "mailclient/model/store/header_text.h"

#include <gmime/gmime.h>

#include <strings.h>

#include <array>
#include <optional>

namespace mailclient::store {

// Lines may end in LF or CR LF. Each value is the raw text after the colon, folds included. For
// example, "Subject: a\r\n b\r\n\r\n" gives {"Subject", " a\n b"}.
std::vector<std::pair<std::string, std::string>> splitHeaderFields(
    std::string_view block, bool (*keep)(std::string_view name)) {
    std::vector<std::pair<std::string, std::string>> fields;
    bool anyField = false;
    // Folds of a dropped field are dropped with it, not added to the last kept field.
    bool kept = false;  // whether the field being read is kept
    std::size_t pos = 0;
    while (pos < block.size()) {
        std::size_t eol = block.find('\n', pos);
        if (eol == std::string_view::npos) eol = block.size();
        std::string_view line = block.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = eol + 1;
        // The empty line ends the header, so body bytes are never read as fields.
        if (line.empty()) break;  // end of the header block
        if ((line[0] == ' ' || line[0] == '\t') && anyField) {
            if (kept) {
                fields.back().second += "\n";
                fields.back().second += line;
            }
            continue;
        }
        std::size_t colon = line.find(':');
        // kept and anyField stay as they were, so later folds still join the field before this
        // line.
        if (colon == std::string_view::npos) continue;  // not a field ("From " line)
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        anyField = true;
        // With no keep function every field is kept.
        kept = !keep || keep(name);
        if (kept) fields.emplace_back(std::string(name), std::string(line.substr(colon + 1)));
    }
    return fields;
}

// Returns the first field whose name matches case-insensitively. An absent field and an empty
// value both give an empty string.
std::string findField(const std::vector<std::pair<std::string, std::string>>& fields,
                      std::string_view name) {
    for (const auto& [n, v] : fields)
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0) return v;
    return {};
}

namespace {

// Group members are flattened into the same list, in order. Entries that are neither groups nor
// mailboxes are skipped, and a missing name or address becomes an empty string.
void collectMailboxes(InternetAddressList* list, std::vector<Mailbox>& out) {
    int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            collectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)),
                             out);
            continue;
        }
        if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
        const char* name = internet_address_get_name(address);
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        out.push_back({bytesToUtf8(name ? name : ""), bytesToUtf8(addr ? addr : "")});
    }
}

bool isAddressChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == '+';
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "local@domain" of letters, digits and ". - _ +", dots only between other
// characters, no IDN label ("xn--", which GMime may decode).
bool isPlainAddress(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 >= text.size()) return false;
    std::string_view local = text.substr(0, at), domain = text.substr(at + 1);
    for (std::string_view part : {local, domain}) {
        if (part.front() == '.' || part.back() == '.') return false;
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (!isAddressChar(part[i])) return false;
            // part[i + 1] stays in range: part never ends with '.', so a dot is never the last
            // character.
            if (part[i] == '.' && part[i + 1] == '.') return false;
        }
    }
    // Rejects "xn--" anywhere in the domain, in any case.
    for (std::size_t i = 0; i + 4 <= domain.size(); ++i)
        if (strncasecmp(domain.data() + i, "xn--", 4) == 0) return false;
    return true;
}

// One plain mailbox: "a@b", "<a@b>", "Word Word <a@b>" or "\"Word Word\" <a@b>"
// (words of letters and digits, one space between them).
std::optional<Mailbox> plainMailbox(std::string_view text) {
    if (isPlainAddress(text)) return Mailbox{std::string(), std::string(text)};
    if (text.empty() || text.back() != '>') return std::nullopt;
    const std::size_t open = text.rfind('<');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view address = text.substr(open + 1, text.size() - open - 2);
    if (!isPlainAddress(address)) return std::nullopt;
    if (open == 0) return Mailbox{std::string(), std::string(address)};
    // The name must be separated from '<' by exactly one space.
    if (open < 2 || text[open - 1] != ' ') return std::nullopt;
    std::string_view name = text.substr(0, open - 1);
    // Quotes are removed only when they enclose the whole name.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return std::nullopt;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Only letters and digits are allowed, with single spaces between words; the checks above
        // keep name[i + 1] in range.
        if (name[i] == ' ' ? name[i + 1] == ' ' : !isWordChar(name[i])) return std::nullopt;
    }
    return Mailbox{std::string(name), std::string(address)};
}

// A list of plain mailboxes separated by ", ", read without GMime: its
// address parser makes objects for every address, which costs more than the
// check of a mail's other fields. Nothing for any other text.
std::optional<std::vector<Mailbox>> plainMailboxes(std::string_view text) {
    std::vector<Mailbox> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        std::string_view item = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::optional<Mailbox> mailbox = plainMailbox(item);
        if (!mailbox) return std::nullopt;
        out.push_back(std::move(*mailbox));
        if (comma == std::string_view::npos) return out;
        // A trailing comma, or a comma not followed by exactly one space, sends the text to GMime
        // instead.
        if (comma + 1 >= text.size() || text[comma + 1] != ' ') return std::nullopt;
        start = comma + 2;
    }
}

std::vector<Mailbox> gmimeAddresses(const std::string& text) {
    std::vector<Mailbox> out;
    if (text.empty()) return out;
    // The mailboxes' text is copied out before the list is released, since GMime owns the name and
    // address strings.
    InternetAddressList* list = internet_address_list_parse(gmimeParserOptions(), text.c_str());
    if (!list) return out;
    collectMailboxes(list, out);
    g_object_unref(list);
    return out;
}

}  // namespace

// The raw value is unfolded and decoded to UTF-8 before either reader sees it. Empty text fails
// the plain path and GMime then returns no mailboxes.
std::vector<Mailbox> parseAddresses(std::string_view rawValue) {
    std::string text = headerToUtf8(unfoldHeader(rawValue));
    if (auto plain = plainMailboxes(text)) return std::move(*plain);
    return gmimeAddresses(text);
}

// Same text preparation as parseAddresses, but always through GMime's parser.
std::vector<Mailbox> parseAddressesWithGMime(std::string_view rawValue) {
    return gmimeAddresses(headerToUtf8(unfoldHeader(rawValue)));
}

std::optional<std::time_t> parseDate(std::string_view rawValue) {
    std::string text = unfoldHeader(rawValue);
    if (text.empty()) return std::nullopt;
    // Called only so GMime is initialised before the date decoder runs.
    gmimeParserOptions();
    GDateTime* date = g_mime_utils_header_decode_date(text.c_str());
    if (!date) return std::nullopt;
    std::time_t t = std::time_t(g_date_time_to_unix(date));
    g_date_time_unref(date);
    return t;
}

// The first mailbox of From, or of Sender when From yields none; an empty Mailbox when neither
// does.
Mailbox senderOf(const std::vector<std::pair<std::string, std::string>>& fields) {
    auto from = parseAddresses(findField(fields, "From"));
    if (from.empty()) from = parseAddresses(findField(fields, "Sender"));
    return from.empty() ? Mailbox{} : from.front();
}

namespace {

// Uses the text after the last ';' of the first Received field, falling back to Date when that is
// absent or does not parse.
std::optional<std::time_t> receivedTimeOfFields(
    const std::vector<std::pair<std::string, std::string>>& fields) {
    std::optional<std::time_t> time;
    std::string received = findField(fields, "Received");
    if (auto semi = received.rfind(';'); semi != std::string::npos)
        time = parseDate(std::string_view(received).substr(semi + 1));
    if (!time) time = parseDate(findField(fields, "Date"));
    return time;
}

}  // namespace

Mailbox senderOf(std::string_view block) {
    return senderOf(splitHeaderFields(block));
}

std::string shownName(const Mailbox& mailbox) {
    return mailbox.name.empty() ? mailbox.address : mailbox.name;
}

// Splits the whole block once and looks up each field in that split.
HeaderSummary summarizeHeaders(std::string_view block) {
    auto fields = splitHeaderFields(block);
    HeaderSummary summary;
    summary.subject = decodeHeaderText(findField(fields, "Subject"));
    summary.sender = senderOf(fields);
    summary.receivedTime = receivedTimeOfFields(fields);
    return summary;
}

namespace {

// The raw values of the first field of each wanted name, as splitHeaderFields
// and findField would give them, in one pass that keeps nothing else: a list
// of thousands of mails, and the check of every mail, read single fields.
template <std::size_t N>
void readFirstFields(std::string_view block, const std::array<std::string_view, N>& names,
                     std::array<std::string, N>& values) {
    // have[i] keeps the first field of each name, matching findField; later fields with the same
    // name are ignored.
    std::array<bool, N> have{};
    bool anyField = false;
    std::string* current = nullptr;  // the field being read, if kept
    std::size_t pos = 0;
    while (pos < block.size()) {
        std::size_t eol = block.find('\n', pos);
        if (eol == std::string_view::npos) eol = block.size();
        std::string_view line = block.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = eol + 1;
        if (line.empty()) break;
        if ((line[0] == ' ' || line[0] == '\t') && anyField) {
            if (current) {
                *current += "\n";
                *current += line;
            }
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        anyField = true;
        // Reset at every field line, so folds of unwanted or repeated fields are not added to a
        // kept value.
        current = nullptr;
        for (std::size_t i = 0; i < N; ++i) {
            if (have[i] || name.size() != names[i].size() ||
                strncasecmp(name.data(), names[i].data(), name.size()) != 0)
                continue;
            have[i] = true;
            current = &values[i];
            current->assign(line.substr(colon + 1));
            break;
        }
    }
}

}  // namespace

// The same rule as receivedTimeOfFields, without building the full field list.
std::optional<std::time_t> receivedTimeOf(std::string_view block) {
    std::array<std::string, 2> values;
    readFirstFields(block, std::array<std::string_view, 2>{"Received", "Date"}, values);
    const std::string& received = values[0];
    std::optional<std::time_t> time;
    if (auto semi = received.rfind(';'); semi != std::string::npos)
        time = parseDate(std::string_view(received).substr(semi + 1));
    if (!time) time = parseDate(values[1]);
    return time;
}

std::string subjectOf(std::string_view block) {
    std::array<std::string, 1> values;
    readFirstFields(block, std::array<std::string_view, 1>{"Subject"}, values);
    // Empty when the block has no Subject field.
    return decodeHeaderText(values[0]);
}

// Joins the header's lines with CR LF up to the first empty line, with no line end after the last.
// For example, "A: 1\nB: 2\n\nbody" gives "A: 1\r\nB: 2". The reserve allows about one added CR
// per 16 bytes.
std::string headerBlockCrLf(std::string_view block) {
    std::string out;
    out.reserve(block.size() + block.size() / 16);
    std::size_t pos = 0;
    while (pos < block.size()) {
        std::size_t eol = block.find('\n', pos);
        if (eol == std::string_view::npos) eol = block.size();
        std::string_view line = block.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = eol + 1;
        if (line.empty()) break;
        if (!out.empty()) out += "\r\n";
        out += line;
    }
    return out;
}

}  // namespace mailclient::store
