#include "PelorinLibrary/header/parse_mail_text.h"

#include <string>

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/header/line_reader.h"
#include "platform/core/mail_header_limit.h"

namespace pelorin {
namespace {

// The first colon of a header line stands at this index or before.
constexpr std::size_t kMaxColonIndex = 90;

void AppendCut(std::string& value, std::string_view text) {
    if (value.size() >= kHeaderAreaText) return;
    value.append(text);
    CutToLength(value, kHeaderAreaText);
}

template <typename Reader>
int64_t ParseHeaderSection(Reader& reader, int64_t start, int64_t end, HeaderInfo& record) {
    if (start < 0 || start >= end) return -1;
    // A header section that has not ended within the limit is taken as far
    // as its whole lines within it: nothing beyond is read, so a file or
    // buffer without an empty line costs no more than the limit. Reading one
    // byte past it tells a line that ends at the limit from one cut there.
    const auto limit = static_cast<int64_t>(platform::kMailHeaderLimit);
    const int64_t last = end - start > limit ? start + limit : end;
    const int64_t readEnd = last < end ? last + 1 : end;
    std::string line, name, value;
    bool pending = false;
    int64_t offset = start;
    int64_t result = -1;
    for (;;) {
        int64_t next = reader.ReadLine(offset, readEnd, line);
        if (next < 0 || next > last) break;
        offset = next;
        if (line.empty()) {
            result = next;
            break;
        }
        record.headerLines.push_back(line);
        if (line[0] == ' ' || line[0] == '\t') {
            if (pending) AppendCut(value, TrimBlanks(line));
            continue;
        }
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon > kMaxColonIndex) continue;
        if (pending) record.Dispatch(name, value);
        std::string_view text(line);
        name.assign(TrimBlanks(text.substr(0, colon)));
        value.clear();
        AppendCut(value, TrimBlanks(text.substr(colon + 1)));
        pending = true;
    }
    if (pending) record.Dispatch(name, value);
    return result;
}

}  // namespace

int64_t ParseMailText(std::FILE* file, int64_t start, int64_t end, HeaderInfo& record) {
    if (!file) return -1;
    FileLineReader reader(file);
    return ParseHeaderSection(reader, start, end, record);
}

int64_t ParseMailText(std::string_view buffer, int64_t start, int64_t end, HeaderInfo& record) {
    BufferLineReader reader(buffer);
    return ParseHeaderSection(reader, start, end, record);
}

}  // namespace pelorin
