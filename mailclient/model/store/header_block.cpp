#include "mailclient/model/store/header_block.h"

#include "mailclient/model/store/header_fields.h"

#include <strings.h>

#include <optional>

namespace mailclient::store {
namespace {

bool isFold(std::string_view text) {
    return !text.empty() && (text[0] == ' ' || text[0] == '\t');
}

// The lines of a text one at a time: each with its LF (none on a last line
// without one), and its text without the line end (LF, and a CR before it or
// at the very end).
class Lines {
public:
    explicit Lines(std::string_view bytes) : bytes_(bytes) {}
    bool next() {
        if (pos_ >= bytes_.size()) return false;
        const std::size_t lf = bytes_.find('\n', pos_);
        const std::size_t end = lf == std::string_view::npos ? bytes_.size() : lf + 1;
        start_ = pos_;
        line_ = bytes_.substr(pos_, end - pos_);
        text_ = line_;
        if (!text_.empty() && text_.back() == '\n') text_.remove_suffix(1);
        if (!text_.empty() && text_.back() == '\r') text_.remove_suffix(1);
        pos_ = end;
        return true;
    }
    std::string_view line() const { return line_; }
    std::string_view text() const { return text_; }
    std::size_t start() const { return start_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0, start_ = 0;
    std::string_view line_, text_;
};

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool isSubject(std::string_view name) {
    return equalsNoCase(name, "Subject");
}
bool isMime(std::string_view name) {
    return (name.size() >= 8 && strncasecmp(name.data(), "Content-", 8) == 0) ||
           equalsNoCase(name, "MIME-Version");
}
bool notSubject(std::string_view name) {
    return !isSubject(name);
}
bool notMime(std::string_view name) {
    return !isMime(name);
}
bool notSubjectOrMime(std::string_view name) {
    return !isSubject(name) && !isMime(name);
}

// The name of a field line as splitHeaderFields reads it; nothing for a
// line that is no field (no colon).
std::optional<std::string_view> fieldName(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view name = text.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    return name;
}

// A field line whose name is printable ASCII (maybe followed by spaces).
bool isWellFormedField(std::string_view text) {
    const std::optional<std::string_view> name = fieldName(text);
    if (!name || name->empty()) return false;
    for (char c : *name)
        if (c < 33 || c > 126) return false;
    return true;
}

bool startsWithMboxLine(std::string_view bytes) {
    if (bytes.substr(0, 5) != "From ") return false;
    Lines lines(bytes);
    lines.next();
    return !isWellFormedField(lines.text());
}

// True when every line of the block is a field or the fold of one, read as
// splitHeaderFields reads them (an empty line, a CR alone or a field without
// a name is neither: GMime takes no message that begins with the last).
// `written`, for lines GMime writes (LF line ends), also asks for a line end
// after the last and no CR before one, which a reader takes for part of it.
bool allFieldLines(std::string_view block, bool written) {
    if (written && !block.empty() && block.back() != '\n') return false;
    bool anyField = false;
    for (Lines lines(block); lines.next();) {
        const std::string_view text = lines.text();
        if (text.empty() || (written && lines.line().size() > text.size() + 1)) return false;
        if (isFold(text) && anyField) continue;
        const std::optional<std::string_view> name = fieldName(text);
        if (!name || name->empty()) return false;
        anyField = true;
    }
    return true;
}

// Ends the last line of `out` when it has no LF: a CR there becomes CR LF.
void endLine(std::string& out, std::string_view eol) {
    if (out.empty() || out.back() == '\n') return;
    if (out.back() == '\r')
        out += '\n';
    else
        out += eol;
}

}  // namespace

std::string_view withoutMboxLine(std::string_view block) {
    if (!startsWithMboxLine(block)) return block;
    const std::size_t lf = block.find('\n');
    return lf == std::string_view::npos ? std::string_view() : block.substr(lf + 1);
}

bool holdsOnlyFields(std::string_view block) {
    return allFieldLines(withoutMboxLine(block), false);
}

HeaderBounds headerBoundsOf(std::string_view bytes) {
    for (Lines lines(bytes); lines.next();) {
        if (lines.line() == "\n" || lines.line() == "\r\n")
            return {lines.start(), lines.start() + lines.line().size(), true};
    }
    return {bytes.size(), bytes.size(), false};
}

bool keepsHeaderFields(std::string_view original, std::string_view written,
                       ReplacedFields replaced) {
    original = withoutMboxLine(original);
    if (!allFieldLines(original, false) || !allFieldLines(written, true)) return false;
    bool (*kept)(std::string_view) = nullptr;
    switch (replaced) {
        case ReplacedFields::None:
            break;
        case ReplacedFields::Subject:
            kept = notSubject;
            break;
        case ReplacedFields::Mime:
            kept = notMime;
            break;
        case ReplacedFields::SubjectAndMime:
            kept = notSubjectOrMime;
            break;
    }
    if (splitHeaderFields(original, kept) != splitHeaderFields(written, kept)) return false;
    if (replaced == ReplacedFields::Subject || replaced == ReplacedFields::SubjectAndMime)
        return splitHeaderFields(written, isSubject).size() == 1;
    return true;
}

std::string headerWithSubject(std::string_view header, std::string_view subjectField) {
    const HeaderBounds bounds = headerBoundsOf(header);
    const std::string_view block = header.substr(0, bounds.end);
    const std::size_t firstLf = header.find('\n');
    const std::string_view eol =
        firstLf != std::string_view::npos && firstLf > 0 && header[firstLf - 1] == '\r' ? "\r\n"
                                                                                        : "\n";
    std::string field;
    for (char c : subjectField) {
        if (c == '\n')
            field += eol;
        else
            field += c;
    }
    if (!field.empty() && field.back() != '\n') field += eol;

    const bool hasSubject = !field.empty() && !splitHeaderFields(block, isSubject).empty();

    std::string out;
    out.reserve(header.size() + field.size() + 2 * eol.size());
    bool anyField = false, inSubject = false, placed = false;
    // A new Subject goes before the first line that begins a field (not a
    // leading mbox "From " line), or last: lines that begin with white space
    // after it would read as its folds, and a field before it could take in
    // a damaged line of it.
    bool pending = !field.empty() && !hasSubject;
    bool first = true;
    // Fields, folds and other lines as splitHeaderFields reads them: a line
    // without a colon is kept and leaves the field before it going on.
    for (Lines lines(block); lines.next(); first = false) {
        const std::string_view text = lines.text();
        const bool beginsField = !text.empty() && !isFold(text) && fieldName(text);
        if (pending && (text.empty() || beginsField) && !(first && startsWithMboxLine(block))) {
            endLine(out, eol);
            out += field;
            pending = false;
            placed = true;
        }
        if (!text.empty() && isFold(text) && anyField) {
            if (!inSubject) out += lines.line();
            continue;
        }
        const std::optional<std::string_view> name = text.empty() ? std::nullopt : fieldName(text);
        if (!name) {
            out += lines.line();
            continue;
        }
        anyField = true;
        inSubject = !field.empty() && isSubject(*name);
        if (!inSubject) {
            out += lines.line();
        } else if (!placed) {
            out += field;
            placed = true;
        }
    }
    if (pending) {
        endLine(out, eol);
        out += field;
    }
    if (bounds.ended) {
        out += header.substr(bounds.end, bounds.body - bounds.end);
        return out;
    }
    // A header that never ended: its last line ends, then the empty line
    // (unless that last line was an empty one, a CR alone).
    endLine(out, eol);
    std::size_t lastStart = 0;
    if (out.size() >= 2) {
        const std::size_t lf = out.rfind('\n', out.size() - 2);
        lastStart = lf == std::string::npos ? 0 : lf + 1;
    }
    const std::string_view last = std::string_view(out).substr(lastStart);
    if (last != "\n" && last != "\r\n") out += eol;
    return out;
}

}  // namespace mailclient::store
