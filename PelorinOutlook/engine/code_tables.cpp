/*
 * Turns the property, condition and processing codes of a rule into display texts by indexing
 * fixed tables, shifting each code by its table's first code.
 */
#include "PelorinOutlook/engine/code_tables.h"

#include <array>

namespace engine {
namespace {

template <std::size_t N>
QString textAt(const std::array<const char16_t*, N>& table, int code, int first) {
    // The shift makes the table's first code index 0; for example property code 24 gives index 23,
    // equal to N, so it returns an empty text.
    int i = code - first;
    if (i < 0 || i >= int(N)) return {};
    return QString::fromUtf16(table[std::size_t(i)]);
}

}  // namespace

QString GetPropertyName(int16_t code) {
    static constexpr std::array<const char16_t*, 23> names = {
        u"보낸사람이름",   u"보낸사람이메일", u"보낸사람도메인", u"보낸서버(IP)",
        u"받는사람이름",   u"받는사람이메일", u"받는사람도메인", u"메일제목",
        u"메일본문",       u"메일헤더",       u"메일사이즈",     u"파일갯수",
        u"파일사이즈",     u"파일이름",       u"메일중요도",     u"답장요구",
        u"참조이메일",     u"숨은참조이메일", u"참조이메일갯수", u"숨은참조이메일갯수",
        u"Reply-To이메일", u"받는사람 수",    u"HTML본문",
    };
    return textAt(names, code, 1);
}

QString GetConditionName(int16_t code) {
    static constexpr std::array<const char16_t*, 11> names = {
        u"포함", u"일치", u"공백", u"정규식", u"이상일때", u"이하일때",
        u"상",   u"중",   u"하",   u"예",     u"아니요",
    };
    return textAt(names, code, 1);
}

QString GetProcessName(int16_t code) {
    static constexpr std::array<const char16_t*, 4> names = {
        u"원본유지",
        u"HTML이미지감춤",
        u"첨부삭제",
        u"바로삭제",
    };
    // Processing codes start at 0, so ProcessKeep (0) maps to the first entry and codes 0 to 3
    // have names.
    return textAt(names, code, 0);
}

}  // namespace engine
