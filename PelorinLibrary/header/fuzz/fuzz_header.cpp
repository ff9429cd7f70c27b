// Parses arbitrary bytes as a mail: the header section, the part tree and
// the text splitters it uses.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "PelorinLibrary/header/address_split.h"
#include "PelorinLibrary/header/content_type_split.h"
#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/header/mime_part.h"
#include "PelorinLibrary/header/parse_mail_text.h"
#include "PelorinLibrary/header/rfc2047.h"

// Feeds arbitrary bytes to the header parser, the part-tree builder and the splitters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view mail(reinterpret_cast<const char*>(data), size);

    pelorin::HeaderInfo record;
    int64_t end = static_cast<int64_t>(size);
    int64_t body = pelorin::ParseMailText(mail, 0, end, record);
    // The returned body offset must never lie past the input, and the subject must stay within its
    // 2047-byte area.
    if (body > end) __builtin_trap();
    if (record.subject.size() > pelorin::kHeaderAreaText) __builtin_trap();

    // The input's length parity switches keepBodies so both ways are exercised; the in-memory
    // builder must always return a tree.
    auto tree = pelorin::FindBodyPart(mail, size % 2 == 0);
    if (!tree) __builtin_trap();

    // The splitters get the whole input as one value; only crashes count, their results are not
    // checked.
    std::string decoded, name, email;
    pelorin::DecodeRfc2047(mail, decoded);
    pelorin::SplitAddress(mail, name, email);
    std::map<std::string, std::string> params;
    pelorin::SplitContentType(mail, params);
    return 0;
}
