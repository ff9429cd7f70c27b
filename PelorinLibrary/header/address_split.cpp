#include "PelorinLibrary/header/address_split.h"

#include "PelorinLibrary/header/header_text.h"
#include "PelorinLibrary/header/rfc2047.h"

namespace pelorin {
namespace {

constexpr std::string_view kNameTrim = " \t\"'";

}  // namespace

void SplitAddress(std::string_view value, std::string& name, std::string& email) {
    std::size_t open = value.rfind('<');
    if (open == std::string_view::npos) {
        email.append(value);
        return;
    }
    std::string_view before = value.substr(0, open);
    if (before.size() > kMaxDisplayNameBytes) return;

    std::string display(TrimSet(before, kNameTrim));
    std::string decoded;
    if (DecodeRfc2047(display, decoded)) {
        // The decoded name lives in an area as large as the undecoded one.
        CutToLength(decoded, display.size());
        display = std::move(decoded);
    }
    name.append(TrimSet(display, kNameTrim));

    // A ">" before the "<" does not close it: the address runs to the end.
    std::size_t close = value.rfind('>');
    std::size_t end = (close == std::string_view::npos || close < open) ? value.size() : close;
    email.append(value.substr(open + 1, end - open - 1));
}

}  // namespace pelorin
