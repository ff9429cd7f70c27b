// Feeds arbitrary mbox files to the profile tool's mbox reader: the
// messages it splits out never hold more bytes than the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mailclient/mapi/tool/mbox_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mailclient::tool;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t total = 0;
    for (const std::string& message : splitMbox(text)) {
        total += message.size();
        (void)looksLikeMessage(message);
    }
    if (total > size) __builtin_trap();
    if (withoutEnvelopeLine(text).size() > size) __builtin_trap();
    return 0;
}
