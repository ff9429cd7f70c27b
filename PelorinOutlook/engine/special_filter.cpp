/*
 * Classifies characters and subjects by Unicode ranges and applies the switchable content rules to
 * a mail item. CheckSpecialFilter tests HTML, attachments, no subject and no content in that order
 * and returns at the first hit. Only when none of these hits does it pass the subject to
 * CheckSubjectLanguage, where several rules may hit and the last comment stands.
 * GetSubjectLanguage uses the same ranges but ignores the switches. Every hit goes through hit,
 * which sets matched and the comment together.
 */
#include "PelorinOutlook/engine/special_filter.h"

#include <exception>
#include <optional>

#include "PelorinCommon/pl_mapi_message.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/judged_body.h"
#include "PelorinOutlook/engine/settings.h"
#include "mailclient/model/attachments.h"
#include "mailclient/model/item.h"

namespace engine {
namespace {

// Hangul Jamo, Hangul Compatibility Jamo and the precomposed Hangul Syllables, each tested as one
// UTF-16 code unit.
bool korean(char16_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xAC00 && c <= 0xD7A3);
}
// Hiragana and Katakana blocks together.
bool japanese(char16_t c) {
    return c >= 0x3040 && c <= 0x30FF;
}
// CJK Unified Ideographs block only; ideographs outside it, and characters beyond the BMP (two
// surrogate units), match no class here.
bool chinese(char16_t c) {
    return c >= 0x4E00 && c <= 0x9FFF;
}
bool ascii(char16_t c) {
    return c <= 0x7F;
}

template <typename Test>
bool oneChar(const QString& text, Test test) {
    // Exactly one UTF-16 unit: "가" is Korean, while "가나" and the empty string are false for every
    // class.
    return text.size() == 1 && test(text[0].unicode());
}

// Any value other than vb::False counts as switched on.
bool on(VbBool option) {
    return option != vb::False;
}

void hit(CheckResult& result, const QString& comment) {
    result.matched = vb::True;
    result.comment = comment;
}

}  // namespace

bool IsKoreanChar(const QString& text) {
    return oneChar(text, korean);
}
bool IsJapaneseChar(const QString& text) {
    return oneChar(text, japanese);
}
bool IsChineseChar(const QString& text) {
    return oneChar(text, chinese);
}
bool IsAsciiChar(const QString& text) {
    return oneChar(text, ascii);
}

void CheckSpecialFilter(PLMapiMessage& reader, CheckResult& result) {
    result.matched = vb::False;
    try {
        const auto& item = reader.Item;
        if (!item) return;
        // Each of the item's texts is read at most once, when a rule first
        // needs it: the bodies of a large mail are costly to produce. They
        // are read as the body rules read them (judged_body.h): whether a
        // body is empty shows in its start, and a huge one is never read whole.
        std::optional<QString> html, subject;
        auto htmlBody = [&]() -> const QString& {
            if (!html) html = JudgedHtmlBody(*item);
            return *html;
        };
        auto subjectText = [&]() -> const QString& {
            if (!subject) subject = item->Subject();
            return *subject;
        };
        // The HTML text fetched here is cached by htmlBody, so the no-content rule below reuses it
        // instead of reading it again.
        if (on(Option_SFilter_Html) && !htmlBody().isEmpty()) return hit(result, kHtmlMailComment);
        if (on(Option_SFilter_FileExist) && item->Attachments()->Count() > 0)
            return hit(result, kAttachmentComment);
        if (on(Option_SFilter_NoSubject) && subjectText().isEmpty())
            return hit(result, kNoSubjectComment);
        // The HTML body is read only when the plain body is empty, because && short-circuits; a
        // mail with a plain body never costs an HTML read for this rule.
        if (on(Option_SFilter_NoContent) && JudgedBody(*item).isEmpty() && htmlBody().isEmpty())
            return hit(result, kNoContentComment);
        // Reached only when no content rule hit; CheckSubjectLanguage resets matched itself before
        // testing.
        CheckSubjectLanguage(subjectText(), result);
    } catch (const std::exception& e) {
        vb::recordError(e);
        result.matched = vb::False;
    }
}

void CheckSubjectLanguage(const QString& subject, CheckResult& result) {
    result.matched = vb::False;
    if (subject.isEmpty()) return;
    const bool testKorean = on(Option_SFilter_NoKorean);
    const bool testAscii = on(Option_SFilter_English);
    const bool testKana = on(Option_SFilter_Japanese);
    const bool testIdeograph = on(Option_SFilter_Chinese);
    // With every language switch off, the subject is not scanned.
    if (!testKorean && !testAscii && !testKana && !testIdeograph) return;

    bool hasKorean = false, allAscii = true, hasKana = false, hasIdeograph = false;
    for (QChar qc : subject) {
        const char16_t c = qc.unicode();
        if (testKorean && korean(c)) hasKorean = true;
        // allAscii starts true and one non-ASCII unit clears it: "Sale 50%" stays all-ASCII, "Sale
        // 세일" does not.
        if (testAscii && !ascii(c)) allAscii = false;
        if (testKana && japanese(c)) hasKana = true;
        if (testIdeograph && chinese(c)) hasIdeograph = true;
    }
    // These tests are not exclusive; each later hit overwrites the comment. With the no-Korean and
    // Japanese switches on, "セール" ends with the Japanese comment.
    if (testKorean && !hasKorean) hit(result, kNoKoreanComment);
    if (testAscii && allAscii) hit(result, kEnglishOnlyComment);
    if (testKana && hasKana) hit(result, kJapaneseComment);
    if (testIdeograph && hasIdeograph) hit(result, kChineseComment);
}

// The first kana or ideograph in scan order returns at once, so "漢かな" is Chinese and "かな漢"
// Japanese. Otherwise all-ASCII wins over no-Korean, and a mix of Korean and Latin gives
// SubjectKoreanOrEmpty.
int16_t GetSubjectLanguage(const QString& subject) {
    if (subject.isEmpty()) return SubjectKoreanOrEmpty;
    bool hasKorean = false, allAscii = true;
    for (QChar qc : subject) {
        const char16_t c = qc.unicode();
        if (korean(c)) hasKorean = true;
        if (!ascii(c)) allAscii = false;
        if (japanese(c)) return SubjectJapanese;
        if (chinese(c)) return SubjectChinese;
    }
    if (allAscii) return SubjectAsciiOnly;
    if (!hasKorean) return SubjectNoKorean;
    return SubjectKoreanOrEmpty;
}

}  // namespace engine
