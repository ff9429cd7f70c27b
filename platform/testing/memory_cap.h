// Caps this process's data (the heap and private mappings) at what it uses
// now plus a headroom while the object lives, so that code which reads a
// huge input whole fails within the cap instead of exhausting the machine.
// Not under AddressSanitizer, whose shadow memory counts as data. Header
// only: the tests of the Qt-free layers use it too.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>

namespace testsupport {

// VmData of this process in bytes, 0 when unknown.
inline std::size_t dataInUse() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

class MemoryCap {
public:
    explicit MemoryCap(std::size_t headroom) {
#if !defined(__SANITIZE_ADDRESS__)
        const std::size_t used = dataInUse();
        if (used == 0 || ::getrlimit(RLIMIT_DATA, &previous_) != 0) return;
        rlimit cap = previous_;
        cap.rlim_cur = std::min<rlim_t>(previous_.rlim_max, rlim_t(used + headroom));
        set_ = ::setrlimit(RLIMIT_DATA, &cap) == 0;
#else
        (void)headroom;
#endif
    }
    ~MemoryCap() {
        if (set_) ::setrlimit(RLIMIT_DATA, &previous_);
    }
    MemoryCap(const MemoryCap&) = delete;
    MemoryCap& operator=(const MemoryCap&) = delete;

private:
    rlimit previous_{};
    bool set_ = false;
};

}  // namespace testsupport
