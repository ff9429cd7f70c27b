#include "platform/core/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace platform::codepage {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Opening a converter costs more than most conversions, so each thread keeps
// the converters it has opened (a handful of charset pairs in practice).
class ConverterCache {
public:
    ~ConverterCache() { clear(); }
    iconv_t get(const char* to, const char* from) {
        auto key = std::make_pair(std::string(to), std::string(from));
        auto it = converters_.find(key);
        if (it == converters_.end()) {
            // Mail names arbitrary charsets: keep the cache small.
            if (converters_.size() >= kMaxConverters) clear();
            it = converters_.emplace(key, iconv_open(to, from)).first;
        }
        iconv_t cd = it->second;
        if (cd != kNoConverter) iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial state
        return cd;
    }

private:
    static constexpr size_t kMaxConverters = 32;
    void clear() {
        for (auto& [key, cd] : converters_)
            if (cd != kNoConverter) iconv_close(cd);
        converters_.clear();
    }
    std::map<std::pair<std::string, std::string>, iconv_t> converters_;
};

iconv_t converter(const char* to, const char* from) {
    thread_local ConverterCache cache;
    return cache.get(to, from);
}

// One iconv conversion; `replacement` stands in for each input byte that
// can't be decoded or each character that can't be encoded.
std::string convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement) {
    iconv_t cd = converter(to, from);
    if (cd == kNoConverter) return std::string(in);
    std::string out;
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    std::array<char, 4096> buf;
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), buf.size() - dstLeft);
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ (invalid or unmappable) or EINVAL (truncated at the end):
        // emit the replacement and skip one input unit.
        out.append(replacement);
        size_t unit = 1;
        if (std::string_view(from) == "UTF-16LE") unit = 2;
        if (std::string_view(from) == "UTF-8") {
            // Skip a whole unmappable UTF-8 character, not just its lead byte.
            unsigned char c = static_cast<unsigned char>(*src);
            size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            size_t ok = 1;
            while (ok < len && ok < srcLeft && (static_cast<unsigned char>(src[ok]) & 0xC0) == 0x80)
                ++ok;
            unit = ok;
        }
        unit = std::min(unit, srcLeft);
        src += unit;
        srcLeft -= unit;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf.data(), buf.size() - dstLeft);
    return out;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string trimQuotes(std::string_view s) {
    while (!s.empty() && (s.front() == '"' || s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == '"' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

bool isAscii(std::string_view bytes) {
    // Eight bytes at a time: whole header blocks and bodies come through here.
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        high |= word;
    }
    for (; i < bytes.size(); ++i) high |= static_cast<unsigned char>(bytes[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

bool isEucKr(std::string_view bytes) {
    if (isAscii(bytes)) return true;
    // Every byte with its high bit set is half of a pair of 0xA1..0xFE bytes:
    // the C library's EUC-KR also passes 0x80..0xA0 alone, as C1 controls,
    // which would turn the lead byte of a syllable like 똠 into one.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) continue;
        if (lead < 0xA1 || lead == 0xFF || i + 1 == bytes.size()) return false;
        const auto trail = static_cast<unsigned char>(bytes[++i]);
        if (trail < 0xA1 || trail == 0xFF) return false;
    }
    // And the pair is a character the converter knows.
    iconv_t cd = converter("UTF-8", "EUC-KR");
    if (cd == kNoConverter) return false;
    char* src = const_cast<char*>(bytes.data());
    size_t srcLeft = bytes.size();
    std::array<char, 4096> buf;
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        // Any byte it cannot decode, or a character cut off at the end.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) && errno != E2BIG)
            return false;
    }
    return true;
}

std::string utf8ToCp949(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    return convert("CP949", "UTF-8", utf8, "?");
}

std::string cp949ToUtf8(std::string_view cp949) {
    if (isAscii(cp949)) return std::string(cp949);
    return convert("UTF-8", "CP949", cp949, "\xEF\xBF\xBD");
}

std::u16string cp949ToUtf16(std::string_view cp949) {
    std::string bytes = convert("UTF-16LE", "CP949", cp949, std::string_view("\xFD\xFF", 2));
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

std::string utf16ToCp949(std::u16string_view utf16) {
    std::string bytes;
    bytes.reserve(utf16.size() * 2);
    for (char16_t u : utf16) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return convert("CP949", "UTF-16LE", bytes, "?");
}

std::string iconvNameForCharset(std::string_view charset) {
    std::string name = lower(trimQuotes(charset));
    if (name.empty()) return "";
    static constexpr std::string_view kKorean[] = {
        "ks_c_5601-1987", "ks_c_5601",     "ksc5601",       "ksc_5601", "ks_c_5601-1989",
        "euc-kr",         "euckr",         "euc_kr",        "x-euc-kr", "uhc",
        "windows-949",    "x-windows-949", "cp949",         "ms949",    "korean",
        "csksc56011987",  "iso-ir-149",    "ks-c-5601-1987"};
    if (std::find(std::begin(kKorean), std::end(kKorean), name) != std::end(kKorean))
        return "CP949";
    if (name == "us-ascii" || name == "ascii" || name == "ansi_x3.4-1968") return "UTF-8";
    if (name == "utf8") return "UTF-8";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool isKnownCharset(std::string_view charset) {
    std::string name = iconvNameForCharset(charset);
    if (name.empty()) return false;
    return converter("UTF-8", name.c_str()) != kNoConverter;
}

std::string decodeToUtf8(std::string_view charset, std::string_view bytes) {
    std::string name = iconvNameForCharset(charset);
    if (name.empty() || !isKnownCharset(name)) name = "CP949";
    if (name == "UTF-8") return convert("UTF-8", "UTF-8", bytes, "\xEF\xBF\xBD");
    return convert("UTF-8", name.c_str(), bytes, "\xEF\xBF\xBD");
}

}  // namespace platform::codepage
