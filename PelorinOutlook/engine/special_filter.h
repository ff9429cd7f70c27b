// The fixed content rules that the user only switches on or off: HTML mail,
// attachments, no subject, no content, and four rules on the languages of
// the subject; and the subject classifier the subject-block dialog uses.
#pragma once

#include <QString>
#include <cstdint>

class PLMapiMessage;

namespace engine {

struct CheckResult;

// Comments a special rule writes into the result.
inline const QString kHtmlMailComment = QStringLiteral("HTML형식차단");
inline const QString kAttachmentComment = QStringLiteral("첨부파일있음");
inline const QString kNoSubjectComment = QStringLiteral("제목없음");
inline const QString kNoContentComment = QStringLiteral("본문없음");
inline const QString kNoKoreanComment = QStringLiteral("한글없음");
inline const QString kEnglishOnlyComment = QStringLiteral("영문만있음(ASCII코드)");
inline const QString kJapaneseComment = QStringLiteral("일본어있음");
inline const QString kChineseComment = QStringLiteral("중국어있음");
inline const QString kSameExchangeComment = QStringLiteral("같은Exchange사용자");

// Subject classes of GetSubjectLanguage.
enum SubjectLanguage : int16_t {
    SubjectKoreanOrEmpty = 0,
    SubjectNoKorean = 1,
    SubjectAsciiOnly = 2,
    SubjectJapanese = 3,
    SubjectChinese = 4,
};

// Character classes; each is false unless the text is exactly one character.
bool IsKoreanChar(const QString& text);
bool IsJapaneseChar(const QString& text);
bool IsChineseChar(const QString& text);
bool IsAsciiChar(const QString& text);

// The content rules in their order on the reader's mail item; the first hit
// sets matched and its comment. A failing mail-client call is no hit.
void CheckSpecialFilter(PLMapiMessage& reader, CheckResult& result);
// The four language rules whose switches are on; when several hold, the
// comment of the last one in the order no Korean, ASCII only, kana,
// ideograph stands.
void CheckSubjectLanguage(const QString& subject, CheckResult& result);
// The class of a subject, whatever the switches say.
int16_t GetSubjectLanguage(const QString& subject);

}  // namespace engine
