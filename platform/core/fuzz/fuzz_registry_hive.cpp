// Feeds arbitrary hive files to the registry's parser; what it reads (all of
// a whole file, the readable lines of a damaged one) is written out and read
// back, and must come back whole and the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/registry_hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::reg::Key root;
    platform::reg::ParseReport report;
    platform::reg::parse(text, root, report);
    const std::string written = platform::reg::serialize(root, "HKCU");
    platform::reg::Key again;
    if (!platform::reg::parse(written, again, report)) __builtin_trap();
    if (platform::reg::serialize(again, "HKCU") != written) __builtin_trap();
    return 0;
}
