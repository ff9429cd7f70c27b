#include "PelorinLibrary/imap/mailbox_name.h"

namespace pelorin {
namespace {

// 받은 편지함 in the modified UTF-7 of mailbox names.
constexpr char kKoreanInbox[] = "&vBvHQA- &07jJwNVo-";

}  // namespace

std::string NormaliseMailboxName(const std::string& argument) {
    std::string name = argument;
    name.erase(0, name.find_first_not_of('"') == std::string::npos ? name.size()
                                                                   : name.find_first_not_of('"'));
    while (!name.empty() && name.back() == '"') name.pop_back();
    if (name.size() >= 2 && name[0] == '~' && name[1] == '/') name.erase(0, 2);
    const std::string korean = kKoreanInbox;
    if (name.compare(0, korean.size(), korean) == 0) name.replace(0, korean.size(), "inbox");
    return name;
}

}  // namespace pelorin
