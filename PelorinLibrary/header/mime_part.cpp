/*
 * Builds the MIME part tree of a mail held in memory. Each part's header section is parsed with
 * ParseMailText; a multipart part with a boundary is then scanned line by line for delimiters, and
 * each byte range between two delimiters becomes a child built the same way one level deeper. The
 * file overload reads the range into a string and takes the same path.
 */
#include "PelorinLibrary/header/mime_part.h"

#include "PelorinLibrary/header/line_reader.h"
#include "PelorinLibrary/header/parse_mail_text.h"

namespace pelorin {
namespace {

// The offset where the line break before `lineStart` begins, so that a
// part's body does not carry the line end that belongs to the delimiter.
int64_t WithoutLineBreak(std::string_view mail, int64_t from, int64_t lineStart) {
    // After text ending in CR LF, a delimiter line at offset 20 has LF at 19 and CR at 18, so the
    // body ends at 18; the from checks keep an empty part from ending before it starts.
    int64_t end = lineStart;
    if (end > from && mail[end - 1] == '\n') --end;
    if (end > from && mail[end - 1] == '\r') --end;
    return end;
}

bool IsDelimiter(const std::string& line, const std::string& boundary) {
    return line.size() > 2 && line[0] == '-' && line[1] == '-' &&
           line.compare(2, boundary.size(), boundary) == 0;
}

bool IsCloseDelimiter(const std::string& line, const std::string& boundary) {
    return line.compare(2 + boundary.size(), 2, "--") == 0;
}

std::unique_ptr<MimePart> BuildPart(std::string_view mail, int64_t start, int64_t end,
                                    bool keepBodies, int depth) {
    auto part = std::make_unique<MimePart>();
    int64_t bodyStart = ParseMailText(mail, start, end, part->header);
    // A header section with no ending empty line leaves the part without a body.
    if (bodyStart < 0) bodyStart = end;
    part->isMultipart = part->header.IsMultipart();
    std::string boundary = part->header.GetBoundary();

    if (!part->isMultipart || boundary.empty() || depth >= kMaxMimeDepth) {
        if (keepBodies) part->body.assign(mail.substr(bodyStart, end - bodyStart));
        return part;
    }

    BufferLineReader reader(mail);
    std::string line;
    int64_t partStart = -1;  // where the current child begins; -1 before the first delimiter
    int64_t offset = bodyStart;
    bool closed = false;
    for (;;) {
        int64_t next = reader.ReadLine(offset, end, line);
        if (next < 0) break;
        if (IsDelimiter(line, boundary)) {
            // Text before the first delimiter is the preamble, kept as the container's body.
            if (partStart < 0) {
                if (keepBodies)
                    part->body.assign(mail.substr(
                        bodyStart, WithoutLineBreak(mail, bodyStart, offset) - bodyStart));
            } else {
                int64_t partEnd = WithoutLineBreak(mail, partStart, offset);
                part->children.push_back(BuildPart(mail, partStart, partEnd, true, depth + 1));
            }
            partStart = next;
            if ((closed = IsCloseDelimiter(line, boundary))) break;  // the epilogue is no part
        }
        offset = next;
    }
    // A mail cut off before its closing delimiter still has its last part.
    if (partStart >= 0 && !closed && partStart < end)
        part->children.push_back(BuildPart(mail, partStart, end, true, depth + 1));
    // No delimiter was found: the whole body stays with this part, which has no children.
    if (partStart < 0 && keepBodies) part->body.assign(mail.substr(bodyStart, end - bodyStart));
    return part;
}

}  // namespace

std::unique_ptr<MimePart> FindBodyPart(std::string_view mail, bool keepBodies) {
    return BuildPart(mail, 0, static_cast<int64_t>(mail.size()), keepBodies, 0);
}

std::unique_ptr<MimePart> FindBodyPart(std::FILE* file, int64_t end, bool keepBodies) {
    if (!file) return nullptr;
    std::string mail;
    // A failed seek or an end of 0 or less gives an empty mail, and a short read shrinks it, so a
    // tree comes back even then.
    if (end > 0 && fseeko(file, 0, SEEK_SET) == 0) {
        mail.resize(static_cast<std::size_t>(end));
        mail.resize(std::fread(mail.data(), 1, mail.size(), file));
    }
    return FindBodyPart(mail, keepBodies);
}

}  // namespace pelorin
