#include "PelorinLibrary/imap/mailbox_name.h"

namespace pelorin {
namespace {

// 받은 편지함 in the modified UTF-7 of mailbox names.
constexpr char kKoreanInbox[] = "&vBvHQA- &07jJwNVo-";

// Folder names are joined to the mailbox root as paths: a ".." level would
// reach directories outside the root (DELETE would remove them).
bool LeavesRoot(const std::string& name) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        if (name.compare(start, slash == std::string::npos ? std::string::npos : slash - start,
                         "..") == 0)
            return true;
        if (slash == std::string::npos) return false;
        start = slash + 1;
    }
}

}  // namespace

bool IsUsableMailboxArgument(std::string_view argument) {
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::string NormaliseMailboxName(const std::string& argument) {
    std::string name = argument;
    name.erase(0, name.find_first_not_of('"') == std::string::npos ? name.size()
                                                                   : name.find_first_not_of('"'));
    while (!name.empty() && name.back() == '"') name.pop_back();
    if (name.size() >= 2 && name[0] == '~' && name[1] == '/') name.erase(0, 2);
    const std::string korean = kKoreanInbox;
    if (name.compare(0, korean.size(), korean) == 0) name.replace(0, korean.size(), "inbox");
    if (LeavesRoot(name)) return {};
    return name;
}

}  // namespace pelorin
