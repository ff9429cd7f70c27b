/*
 * Turns the text of a vCard file into VCardContact records. parseVCards strips a UTF-8 byte order
 * mark, unfolds physical lines into logical ones and parses each into a Property (name,
 * parameters, raw value). It tracks BEGIN and END:VCARD to hand the properties of the open card to
 * a CardBuilder, and skips cards nested inside it. CardBuilder decodes the values it keeps (FN, N,
 * ORG, EMAIL, KIND) with the wab::vcard helpers, and finish ranks the addresses and picks a
 * display name. Names and parameter values are compared upper-cased, so letter case in the file
 * does not matter.
 */
#include "mailclient/addressbook/vcard_reader.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "mailclient/addressbook/vcard_value.h"
#include "platform/core/codepage.h"

namespace wab {
namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast keeps bytes of 0x80 and above, such as UTF-8 or CP949 text, a valid argument for
    // toupper, which leaves them unchanged.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

using platform::codepage::isAscii;

// Physical lines, whatever the line ends.
std::vector<std::string_view> splitLines(std::string_view text) {
    // "\r\n" counts as one break, and a lone "\r" or "\n" as one each, so "a\r\nb\n\nc" gives a,
    // b, an empty line and c. The lines are views into `text`, which must outlive them.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // A final line without a break is kept; text that ends in a break adds no empty line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Where the value starts: the first ':' outside a quoted parameter value.
std::optional<size_t> valueColon(std::string_view line) {
    // Quotes toggle, so a ':' inside a quoted parameter such as x-label="a:b;c" does not end the
    // name part. A line without a colon yields nullopt and is not a property.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return std::nullopt;
}

bool isQuotedPrintable(std::string_view line) {
    auto colon = valueColon(line);
    // Only the part before the value is searched, so both ENCODING=QUOTED-PRINTABLE and the bare
    // 2.1 form match, but a value that merely contains the word does not.
    return colon && upper(line.substr(0, *colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Logical lines: folded continuation lines (starting with a space or a tab)
// joined to their line, and quoted-printable soft breaks ("=" at the end)
// joined to the next line.
std::vector<std::string> unfold(std::string_view text) {
    std::vector<std::string> logical;
    // True when the previous logical line is quoted-printable and ends in "=", so the next
    // physical line continues it.
    bool softBreak = false;
    for (std::string_view line : splitLines(text)) {
        // A soft break drops the trailing "=" and appends the next line trimmed, e.g. "...=AB=B1="
        // and "=E6=B5=BF" become "...=AB=B1=E6=B5=BF". This check comes first, so a following line
        // is joined this way even if it starts with a space.
        if (softBreak && !logical.empty()) {
            logical.back().pop_back();
            logical.back() += trim(line);
        } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !logical.empty()) {
            // Folding removes exactly one leading space or tab, so "gildong.hong@exa" and
            // "\tmple.co.kr" join without a gap.
            logical.back() += line.substr(1);
        } else if (!line.empty()) {
            logical.emplace_back(line);
        } else {
            // Blank lines are dropped, and continue skips the soft-break update, which reads
            // logical.back() and needs a non-empty list.
            continue;
        }
        // Recomputed for the line just added or extended, so a chain of soft breaks keeps joining.
        softBreak = logical.back().ends_with('=') && isQuotedPrintable(logical.back());
    }
    return logical;
}

struct Property {
    std::string name;  // upper case, without its group prefix
    std::vector<std::pair<std::string, std::string>> params;  // upper-case names
    std::string value;                                        // raw, still encoded

    // Every value of a parameter, comma lists split.
    std::vector<std::string> paramValues(std::string_view key) const {
        std::vector<std::string> values;
        for (const auto& [k, v] : params) {
            if (k != key) continue;
            // TYPE=INTERNET,PREF yields INTERNET and PREF, and a repeated parameter
            // (type=INTERNET;type=pref) adds to the same list. The loop runs once past the last
            // comma, so an empty value yields one empty entry.
            size_t start = 0;
            while (start <= v.size()) {
                size_t comma = v.find(',', start);
                if (comma == std::string::npos) comma = v.size();
                values.push_back(upper(trim(std::string_view(v).substr(start, comma - start))));
                start = comma + 1;
            }
        }
        return values;
    }
    std::string param(std::string_view key) const {
        auto values = paramValues(key);
        // An empty string means the parameter is absent, and callers treat it that way.
        return values.empty() ? std::string() : values.front();
    }
};

// A bare parameter of version 2.1 ("EMAIL;INTERNET;PREF:") names its kind.
std::pair<std::string, std::string> bareParam(std::string value) {
    std::string u = upper(value);
    // Only these four transfer encodings become ENCODING; every other bare word, INTERNET and PREF
    // included, becomes a TYPE value.
    if (u == "QUOTED-PRINTABLE" || u == "BASE64" || u == "8BIT" || u == "7BIT")
        return {"ENCODING", u};
    return {"TYPE", value};
}

std::optional<Property> parseProperty(std::string_view line) {
    auto colon = valueColon(line);
    if (!colon) return std::nullopt;
    Property p;
    p.value = std::string(line.substr(*colon + 1));
    // head[0] collects the name, and each unquoted ';' starts a new parameter. Quote characters
    // are dropped, so "a:b;c" in quotes arrives as a:b;c.
    std::vector<std::string> head(1);
    bool quoted = false;
    for (char c : line.substr(0, *colon)) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            head.emplace_back();
        else
            head.back() += c;
    }
    std::string name = upper(trim(head[0]));
    // The group prefix goes: item1.EMAIL becomes EMAIL.
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    // A line that starts with ':' or has only a group prefix has no name and is skipped.
    if (name.empty()) return std::nullopt;
    p.name = std::move(name);
    for (size_t i = 1; i < head.size(); ++i) {
        std::string_view param = trim(head[i]);
        if (param.empty()) continue;
        auto eq = param.find('=');
        // A name=value parameter keeps its value's case here; paramValues upper-cases it when it
        // is read.
        if (eq == std::string_view::npos)
            p.params.push_back(bareParam(std::string(param)));
        else
            p.params.emplace_back(upper(trim(param.substr(0, eq))), param.substr(eq + 1));
    }
    return p;
}

// The value's bytes after its transfer encoding, as UTF-8.
std::string decodedValue(const Property& p) {
    // param upper-cases the value, so ENCODING=b matches "B". 8BIT and 7BIT leave the bytes as
    // they are. The charset is applied after the transfer decoding because quoted-printable and
    // base64 carry bytes of that charset.
    std::string encoding = p.param("ENCODING");
    std::string bytes = p.value;
    if (encoding == "QUOTED-PRINTABLE" || encoding == "QP")
        bytes = vcard::decodeQuotedPrintable(bytes);
    else if (encoding == "B" || encoding == "BASE64")
        bytes = vcard::decodeBase64(bytes);
    return vcard::toUtf8(bytes, p.param("CHARSET"));
}

// How much an address is preferred: PREF=n (4.0), TYPE=PREF (3.0, 2.1),
// then the rest.
int preference(const Property& p) {
    // A lower number ranks first: PREF=1 gives 1 and PREF=2 gives 2, while a PREF with a non-digit
    // or a very long digit run gives 100. TYPE=PREF gives 1, and no preference at all gives 101,
    // after any PREF from 1 to 100.
    std::string pref = p.param("PREF");
    if (!pref.empty()) {
        int n = 0;
        for (char c : pref) {
            if (c < '0' || c > '9' || n > 1000) return 100;
            n = n * 10 + (c - '0');
        }
        return n;
    }
    auto types = p.paramValues("TYPE");
    return std::find(types.begin(), types.end(), "PREF") != types.end() ? 1 : 101;
}

struct CardBuilder {
    VCardContact contact;
    // Each address paired with its rank from preference(); sorted only in finish.
    std::vector<std::pair<int, std::string>> emails;
    // Kept still escaped, so an escaped ';' stays inside its component until nameFromParts
    // unescapes it.
    std::vector<std::string> nameParts;  // N: family, given, ...
    std::string organization;

    void add(const Property& p) {
        // A later FN or N line replaces an earlier one.
        if (p.name == "FN") {
            contact.displayName = std::string(trim(vcard::unescapeText(decodedValue(p))));
        } else if (p.name == "N") {
            nameParts = vcard::splitComponents(decodedValue(p));
        } else if (p.name == "ORG") {
            // splitComponents always yields at least one part, so [0] exists even for an empty
            // ORG; only the organization's first component is kept.
            organization = vcard::unescapeText(vcard::splitComponents(decodedValue(p))[0]);
        } else if (p.name == "EMAIL") {
            std::string address(trim(vcard::unescapeText(decodedValue(p))));
            // "mailto:" is removed whatever its case; a shorter address yields a substring that
            // cannot match. Empty addresses are dropped.
            if (upper(address.substr(0, 7)) == "MAILTO:") address.erase(0, 7);
            if (!address.empty()) emails.emplace_back(preference(p), std::move(address));
        } else if (p.name == "KIND" || p.name == "X-ADDRESSBOOKSERVER-KIND") {
            // The last KIND line wins, and any value other than group clears the flag.
            contact.isGroup = upper(trim(decodedValue(p))) == "GROUP";
        }
    }

    std::string nameFromParts() const {
        auto part = [&](size_t i) {
            return i < nameParts.size() ? std::string(trim(vcard::unescapeText(nameParts[i])))
                                        : std::string();
        };
        std::string family = part(0), given = part(1);
        // If either part is missing, the other alone is the name.
        if (family.empty() || given.empty()) return family + given;
        // Korean names are written family name first, without a space.
        if (!isAscii(family) && !isAscii(given)) return family + given;
        // Otherwise "Smith\, Jr." and "John" give "John Smith, Jr.".
        return given + " " + family;
    }

    VCardContact finish() {
        // The sort is stable, so addresses of equal rank keep file order: a (101), b (1), c (1)
        // become b, c, a.
        std::stable_sort(emails.begin(), emails.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& e : emails) contact.emails.push_back(std::move(e.second));
        // The display name falls back from FN to the name built from N, then ORG, then the first,
        // preferred address.
        if (contact.displayName.empty()) contact.displayName = nameFromParts();
        if (contact.displayName.empty()) contact.displayName = std::string(trim(organization));
        if (contact.displayName.empty() && !contact.emails.empty())
            contact.displayName = contact.emails.front();
        // Leaves the builder's contact moved-from; parseVCards resets the optional right after.
        return std::move(contact);
    }
};

}  // namespace

std::vector<VCardContact> parseVCards(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<VCardContact> contacts;
    std::optional<CardBuilder> card;
    int nested = 0;  // cards embedded in a card (AGENT) are skipped
    for (const std::string& line : unfold(text)) {
        auto p = parseProperty(line);
        if (!p) continue;
        // Trimmed and upper-cased, so "begin:vcard" and "END:VCARD " both match.
        std::string value = upper(trim(p->value));
        if (p->name == "BEGIN" && value == "VCARD") {
            // A BEGIN inside an open card only raises the depth, so the inner card's properties
            // are ignored until its matching END.
            if (card)
                ++nested;
            else
                card.emplace();
        } else if (p->name == "END" && value == "VCARD") {
            if (nested > 0) {
                --nested;
            } else if (card) {
                contacts.push_back(card->finish());
                card.reset();
            }
        } else if (card && nested == 0) {
            card->add(*p);
        }
    }
    // A card still open when the text ends is returned all the same.
    if (card) contacts.push_back(card->finish());
    return contacts;
}

}  // namespace wab
