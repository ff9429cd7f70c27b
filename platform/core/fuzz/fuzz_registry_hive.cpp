// Feeds arbitrary hive files to the registry's parser; a hive that parses
// is written out and read back, and must come back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/registry_hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::reg::Key root;
    platform::reg::ParseError error;
    if (!platform::reg::parse(text, root, error)) return 0;
    const std::string written = platform::reg::serialize(root, "HKCU");
    platform::reg::Key again;
    if (!platform::reg::parse(written, again, error)) __builtin_trap();
    if (platform::reg::serialize(again, "HKCU") != written) __builtin_trap();
    return 0;
}
