// Fuzzes the matcher: the input is a pattern, a zero byte, then the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PelorinLibrary/exports.h"
#include "PelorinLibrary/match/regexp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    std::string pattern = input.substr(0, split);
    std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
    text.resize(std::strlen(text.c_str()));

    pelorin::match::RegExp re;
    if (re.Compile(pattern.c_str())) {
        const int offset = re.Search(text.c_str());
        if (offset >= 0) {
            // The match lies inside the text and is what was copied.
            const int end = re.captureEnd(0);
            if (re.captureStart(0) != offset || end < offset ||
                static_cast<size_t>(end) > text.size() ||
                re.lastMatch() != text.substr(offset, end - offset)) {
                std::abort();
            }
        }
        if ((offset >= 0) != (RegularExpression(text.c_str(), pattern.c_str()) == 1)) std::abort();
        // The search shortcuts change no answer: the plain search at every
        // boundary agrees wherever it did not run out of its budget (the
        // shortcuts only ever save steps).
        pelorin::match::RegExp plain;
        plain.Compile(pattern.c_str());
        plain.setShortcuts(false);
        const int plainOffset = plain.Search(text.c_str());
        if (!plain.gaveUp()) {
            if (re.gaveUp() || plainOffset != offset || plain.lastMatch() != re.lastMatch())
                std::abort();
            for (int i = 0; i < 10; ++i) {
                if (plain.captureStart(i) != re.captureStart(i) ||
                    plain.captureEnd(i) != re.captureEnd(i))
                    std::abort();
            }
        }
    } else if (RegularExpression(text.c_str(), pattern.c_str()) != 0) {
        std::abort();
    }
    for (int32_t mode = 0; mode <= 5; ++mode) {
        std::string t = text;
        std::string p = pattern;
        CompareData(t.data(), p.data(), mode);
    }
    return 0;
}
