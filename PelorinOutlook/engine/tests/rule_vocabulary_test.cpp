// Code tables, text and number conditions, link hosts and the subject rules:
// the pieces of the check that need no mail.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "PelorinOutlook/engine/check_mail.h"
#include "PelorinOutlook/engine/check_result.h"
#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/link_hosts.h"
#include "PelorinOutlook/engine/settings.h"
#include "PelorinOutlook/engine/special_filter.h"
#include "PelorinOutlook/engine/word_set.h"
#include "platform/core/paths.h"

namespace {

using namespace engine;

// Binding the native library looks into the add-in's folder: keep it in a
// temporary home, never the user's.
struct TemporaryHome {
    // This namespace-scope object is built before any test runs, and its destructor removes the
    // directory when the program exits. Every test in this file therefore shares one temporary
    // home.
    TemporaryHome() {
        dir = std::filesystem::temp_directory_path() /
              ("pelorin-vocabulary-" + std::to_string(std::random_device{}()));
        platform::paths::setHome(dir);
    }
    ~TemporaryHome() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
} temporaryHome;

// Each table maps a code to its display text and gives an empty string outside its range. Property
// names stop at 23, and condition names run out at 12 (4 and 11 have names, 0 and 12 do not).
// Process names cover 0 through 3, and -1 and 4 have no name.
TEST(CodeTables, DisplayTextsAndTheCodesWithout) {
    struct Case {
        QString (*name)(int16_t);
        int16_t code;
        QString text;
    } cases[] = {
        {GetPropertyName, 1, "보낸사람이름"},
        {GetPropertyName, 21, "Reply-To이메일"},
        {GetPropertyName, 22, "받는사람 수"},
        {GetPropertyName, 23, "HTML본문"},
        {GetPropertyName, 24, ""},
        {GetPropertyName, 0, ""},
        {GetPropertyName, 25, ""},
        {GetConditionName, 4, "정규식"},
        {GetConditionName, 11, "아니요"},
        {GetConditionName, 0, ""},
        {GetConditionName, 12, ""},
        {GetProcessName, 0, "원본유지"},
        {GetProcessName, 1, "HTML이미지감춤"},
        {GetProcessName, 3, "바로삭제"},
        {GetProcessName, 4, ""},
        {GetProcessName, -1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.name(c.code), c.text) << c.code;
}

// CondBlank holds only for an empty value. An empty word never matches with Contains or Equals.
// Equals compares the whole value ignoring case, so "joe.kim@…" is not "kim@…". A numeric
// condition, or 0, on text never matches.
TEST(MatchText, Conditions) {
    struct Case {
        QString value;
        QString word;
        int16_t condition;
        bool hit;
    } cases[] = {
        {"", "x", CondBlank, true},
        {" ", "x", CondBlank, false},  // blank means empty, not spaces
        {"   ", "", CondContains, false},
        {"", "", CondEquals, false},
        {"Cheap VIAGRA now", "viagra", CondContains, true},
        {"Cheap VIAGRA now", "cialis", CondContains, false},
        {"Kim@Example.COM", "kim@example.com", CondEquals, true},
        {"joe.kim@example.com", "kim@example.com", CondEquals, false},
        {"order 12345 now", "[0-9]+ now$", CondRegex, true},
        {"order now", "[0-9]+", CondRegex, false},
        {"(광고) 특별 할인", "^\\(광고\\)", CondRegex, true},  // through the system code page
        {"text", "text", CondAtLeast, false},                  // a numeric condition on text
        {"text", "text", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchText(c.value, c.word, c.condition), c.hit)
            << c.value.toStdString() << " / " << c.word.toStdString() << " / " << c.condition;
        // A value prepared once for many rules answers the same.
        EXPECT_EQ(MatchText(MatchableText(c.value), c.word, c.condition), c.hit)
            << c.value.toStdString() << " / " << c.word.toStdString() << " / " << c.condition;
    }
}

// The prepared value searches its folded text; it must find exactly what a
// search ignoring letter case finds.
TEST(MatchText, FoldedSearchAgreesWithSearchIgnoringCase) {
    // 600 letters of padding put the mixed-case Unicode part well into the text, so the folded
    // search must work past its start.
    const QString longText = QString(600, u'a') + QStringLiteral("Ünïcode ΣΊΣΥΦΟΣ End");
    struct Case {
        QString text, word;
    } cases[] = {
        {"Straße", "STRASSE"},  // no multi-letter folding either way
        {"Straße", "STRAßE"},
        {"ΣΊΣΥΦΟΣ", "σίσυφος"},
        {"σίσυφος", "ΣΊΣΥΦΟς"},  // final sigma
        {"K elvin", "k elvin"},  // Kelvin sign
        {"İstanbul", "istanbul"},
        {"ıi", "II"},
        {"𐐀𐐁", "𐐨𐐩"},                         // Deseret, outside the first plane
        {QString(QChar(0xD800)) + "x", "X"},  // lone surrogate
        {"short", "much longer word"},
        {"anything", ""},
        {longText, "ünÏCODE σίσυφοσ end"},
        {longText, "ünÏCODE σίσυφος end"},
        {longText, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaÜ"},
    };
    // QString::contains with Qt::CaseInsensitive is the reference. Every case, including lone
    // surrogates and characters outside the first plane, must give its answer.
    for (const Case& c : cases)
        EXPECT_EQ(MatchableText(c.text).containsIgnoringCase(c.word),
                  c.text.contains(c.word, Qt::CaseInsensitive))
            << c.text.toStdString() << " / " << c.word.toStdString();
    // The same words gathered into one set and searched in one pass over each
    // text (words of one and two units, the empty word, words that share
    // their first two units and one that runs past the end among them).
    WordSet set;
    std::vector<QString> words = {"a", "Σ", "ab", "aB", "aaa", "aaÜ", "End", "d", "ndX"};
    for (const Case& c : cases) words.push_back(c.word);
    std::vector<int> ids;
    // Each word is folded with FoldLetterCase before it goes into the set. containsWord then looks
    // it up by the id that add returned. "ab" and "aB" fold to the same text.
    for (const QString& w : words) ids.push_back(set.add(FoldLetterCase(w)));
    for (const Case& c : cases) {
        const MatchableText prepared(c.text);
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ(prepared.containsWord(set, ids[i]),
                      c.text.contains(words[i], Qt::CaseInsensitive))
                << c.text.toStdString() << " / " << words[i].toStdString();
    }
    // Every code point with a case mapping, against its other forms.
    int checked = 0;
    // Every code point from 0 to 0x10FFFF is tried except the surrogate range. Each is placed
    // between "x" and "y" and searched for by each of its upper, lower, title and folded forms
    // followed by "Y". ASSERT stops at the first disagreement.
    for (char32_t u = 0; u <= 0x10FFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const char32_t forms[] = {QChar::toUpper(u), QChar::toLower(u), QChar::toTitleCase(u),
                                  QChar::toCaseFolded(u)};
        if (forms[0] == u && forms[1] == u && forms[2] == u && forms[3] == u) continue;
        const QString text = QStringLiteral("x") + QString::fromUcs4(&u, 1) + QStringLiteral("y");
        const MatchableText prepared(text);
        for (char32_t f : forms) {
            const QString word = QString::fromUcs4(&f, 1) + QStringLiteral("Y");
            ASSERT_EQ(prepared.containsIgnoringCase(word), text.contains(word, Qt::CaseInsensitive))
                << std::hex << uint32_t(u) << " / " << uint32_t(f);
        }
        ++checked;
    }
    // This guards against the loop silently skipping everything, for example if the case tables
    // came back empty.
    EXPECT_GT(checked, 2000);
}

// AtLeast and AtMost include the bound: 100000 ≥ 100000 and 5 ≤ 5. High, Normal and Low ignore the
// word and accept only values 2, 1 and 0. Yes accepts 1 and No accepts 0, while the text
// conditions never match numbers.
TEST(CompareNumber, Conditions) {
    struct Case {
        int32_t value, word;
        int16_t condition;
        bool hit;
    } cases[] = {
        {100000, 100000, CondAtLeast, true},
        {99999, 100000, CondAtLeast, false},
        {5, 5, CondAtMost, true},
        {6, 5, CondAtMost, false},
        {3, 3, CondEquals, true},
        {3, 4, CondEquals, false},
        {2, 99, CondHigh, true},
        {1, 99, CondNormal, true},
        {0, 99, CondLow, true},
        {1, 0, CondHigh, false},
        {1, 0, CondYes, true},
        {0, 0, CondNo, true},
        {1, 1, CondContains, false},
        {1, 1, CondBlank, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareNumber(c.value, c.word, c.condition), c.hit)
            << c.value << " " << c.word << " " << c.condition;
}

// A pattern starting with "@" is a domain looked for in the address or the display name, ignoring
// case. Any other pattern, including "@" alone, must equal the whole address or name ignoring
// case, so "joe.kim@…" misses "kim@…".
TEST(MatchEmailPattern, DomainsWholeAddressesAndNames) {
    struct Case {
        QString name, email, pattern;
        bool hit;
    } cases[] = {
        {"Kim", "kim@SPAM.example", "@spam.example", true},
        {"Kim", "kim@other.example", "@spam.example", false},
        {"@spam.example fan", "kim@other.example", "@spam.example", true},  // the name counts too
        {"Kim", "joe.kim@example.com", "kim@example.com", false},
        {"Kim", "KIM@example.com", "kim@example.com", true},
        {"홍길동", "x@example.com", "홍길동", true},
        {"Kim", "kim@example.com", "@", false},  // "@" alone is compared whole
        {"", "", "kim@example.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchEmailPattern(c.name, c.email, c.pattern), c.hit) << c.pattern.toStdString();
}

TEST(GetLinkHosts, PiecesBeginWithTheMarkerAndEndAtTheHost) {
    struct Case {
        QString text, hosts;
    } cases[] = {
        {"", ""},
        {"no links here", ""},
        {"<a href=\"http://www.spam-shop.example/buy?x=1\">a</a> <img "
         "src='HTTPS://img_1.cdn.example:8080/p.gif'>",
         "://www.spam-shop.example://img_1.cdn.example"},
        {"see http://end.example", "://end.example"},  // the last character ends the piece
        {"a://", "://"},
        {"http://한국.example", "://"},
        {"x://a://b", "://a://b"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetLinkHosts(c.text), c.hosts) << c.text.toStdString();
}

// Each test accepts exactly one character, so two characters or an empty string are false. Hangul
// jamo (0x1100) and compatibility jamo (0x3131) count as Korean, kanji counts as Chinese rather
// than Japanese, and ASCII includes 0 and 0x7F.
TEST(CharacterClasses, OneCharacterOnly) {
    EXPECT_TRUE(IsKoreanChar("가"));
    EXPECT_TRUE(IsKoreanChar(QString(QChar(0x1100))));
    EXPECT_TRUE(IsKoreanChar(QString(QChar(0x3131))));
    EXPECT_FALSE(IsKoreanChar("가나"));
    EXPECT_FALSE(IsKoreanChar(""));
    EXPECT_TRUE(IsJapaneseChar("ひ"));
    EXPECT_TRUE(IsJapaneseChar("カ"));
    EXPECT_FALSE(IsJapaneseChar("漢"));
    EXPECT_TRUE(IsChineseChar("漢"));
    EXPECT_FALSE(IsChineseChar("가"));
    EXPECT_TRUE(IsAsciiChar(QString(QChar(0))));
    EXPECT_TRUE(IsAsciiChar(QString(QChar(0x7F))));
    EXPECT_FALSE(IsAsciiChar(QString(QChar(0x80))));
    EXPECT_FALSE(IsAsciiChar("ab"));
}

// Hangul alone, even with Latin letters, gives KoreanOrEmpty, and so does an empty subject. Kana
// after Hangul gives Japanese. Between kana and Han, whichever comes first decides ("漢字ひらがな" is
// Chinese, "ひらがな漢字" Japanese). Full-width Latin and Cyrillic give NoKorean.
TEST(GetSubjectLanguage, Classes) {
    struct Case {
        QString subject;
        int16_t language;
    } cases[] = {
        {"", SubjectKoreanOrEmpty},        {"안녕하세요 hello", SubjectKoreanOrEmpty},
        {"hello 123", SubjectAsciiOnly},   {"ＡＢＣ！", SubjectNoKorean},
        {"Привет", SubjectNoKorean},       {"漢字ひらがな", SubjectChinese},
        {"ひらがな漢字", SubjectJapanese}, {"한글カタカナ", SubjectJapanese},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSubjectLanguage(c.subject), c.language) << c.subject.toStdString();
}

// The four switches are packed as bits and each one sets one option global. "hello" matches both
// the no-Korean and English-only rules, and with both on, the English comment is the one left. A
// Korean subject or an empty one gives no hit whatever the switches.
TEST(CheckSubjectLanguage, SwitchesAndTheLastCommentStands) {
    enum : int { NK = 1, EN = 2, JP = 4, CN = 8 };
    struct Case {
        QString subject;
        int switches;
        QString comment;  // "" = no hit
    } cases[] = {
        {"hello", NK | EN, kEnglishOnlyComment},
        {"hello", NK, kNoKoreanComment},
        {"hello", JP | CN, ""},
        {"", NK | EN | JP | CN, ""},
        {"한글カタ", NK | JP, kJapaneseComment},
        {"ＡＢＣ", NK | EN, kNoKoreanComment},
        {"漢字 かな", JP | CN, kChineseComment},
        {"안녕 hello", NK | EN | JP | CN, ""},
    };
    for (const Case& c : cases) {
        // These globals keep their last values after the test ends, since nothing here restores
        // them.
        Option_SFilter_NoKorean = vb::fromBool(c.switches & NK);
        Option_SFilter_English = vb::fromBool(c.switches & EN);
        Option_SFilter_Japanese = vb::fromBool(c.switches & JP);
        Option_SFilter_Chinese = vb::fromBool(c.switches & CN);
        CheckResult result;
        CheckSubjectLanguage(c.subject, result);
        EXPECT_EQ(result.matched != vb::False, !c.comment.isEmpty()) << c.subject.toStdString();
        EXPECT_EQ(result.comment, c.comment) << c.subject.toStdString();
    }
}

}  // namespace
