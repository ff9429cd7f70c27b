#include <gtest/gtest.h>

#include <thread>

#include "platform/core/codepage.h"

using namespace platform::codepage;

TEST(CodePage, KoreanRoundTripsThroughCp949) {
    const std::string utf8 = "받은 편지함: 펠로린 스팸 필터";
    const std::string cp949 = utf8ToCp949(utf8);
    EXPECT_NE(cp949, utf8);
    EXPECT_EQ(cp949.substr(0, 2), "\xB9\xDE");  // 받
    EXPECT_EQ(cp949ToUtf8(cp949), utf8);
    EXPECT_EQ(utf16ToCp949(cp949ToUtf16(cp949)), cp949);
}

TEST(CodePage, Cp949OnlySyllableLabelledEucKrDecodes) {
    // 똠 is outside EUC-KR (KS X 1001) but inside CP949.
    const std::string ttom = utf8ToCp949("똠");
    ASSERT_EQ(ttom.size(), 2u);
    for (const char* label : {"euc-kr", "ks_c_5601-1987", "ksc5601", "ks_c_5601", "windows-949",
                              "x-windows-949", "uhc", "EUC-KR", "\"ks_c_5601-1987\""}) {
        EXPECT_EQ(decodeToUtf8(label, ttom), "똠") << label;
        EXPECT_EQ(iconvNameForCharset(label), "CP949") << label;
    }
}

TEST(CodePage, EucKrIsTheCodePageWithoutItsExtraSyllables) {
    struct Case {
        const char* name;
        std::string cp949;
        bool eucKr;
    };
    const Case cases[] = {
        {"ASCII", "Returned mail: User unknown\r\n", true},
        {"common syllables", utf8ToCp949("펠로린 스팸 경고: 광고 메일"), true},
        {"Hanja and symbols", utf8ToCp949("漢字 € ㈜ ①"), true},
        {"syllable only in code page 949 (똠)", utf8ToCp949("스팸 똠방각하"), false},
        {"syllable only in code page 949 (햏)", utf8ToCp949("햏"), false},
        {"a lead byte cut off at the end", "\xB9", false},
        {"a byte no Korean text has",
         "a\xFF"
         "b",
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(isEucKr(c.cp949), c.eucKr) << c.name;
}

TEST(CodePage, InvalidInputKeepsTheRest) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"\xB9", "\xEF\xBF\xBD"},  // truncated lead byte
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                               // invalid byte in the middle
        {"\xB9\xDE\xB9", "받\xEF\xBF\xBD"},  // valid then truncated
    };
    for (const auto& c : cases) EXPECT_EQ(cp949ToUtf8(c.in), c.out);
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp949("a😀b"), "a?b");
    EXPECT_EQ(utf8ToCp949("x\xC3"), "x?");  // truncated UTF-8
    EXPECT_EQ(utf16ToCp949(u"z\xD800"
                           u"y"),
              "z?y");
}

TEST(CodePage, OtherCharsetsAndUnknownNames) {
    EXPECT_EQ(decodeToUtf8("iso-8859-1", "caf\xE9"), "café");
    EXPECT_EQ(decodeToUtf8("us-ascii", "plain"), "plain");
    EXPECT_FALSE(isKnownCharset("no-such-charset"));
    // An unknown label is read in the system code page.
    EXPECT_EQ(decodeToUtf8("no-such-charset", utf8ToCp949("한글")), "한글");
}

TEST(CodePage, ConvertersKeptPerThreadStartFromTheirInitialState) {
    // A conversion cut off in the middle must not leak its state into the next one.
    EXPECT_EQ(decodeToUtf8("iso-2022-kr", "\x1B$)C\x0E"), "");
    EXPECT_EQ(decodeToUtf8("iso-2022-kr", "plain"), "plain");
    // Many distinct charset names: the cache is emptied and refilled, results stay right.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(isKnownCharset("x-unknown-" + std::to_string(i)));
    EXPECT_EQ(decodeToUtf8("euc-kr", utf8ToCp949("한글")), "한글");
    std::string fromThread;
    std::thread([&] { fromThread = cp949ToUtf8(utf8ToCp949("스레드")); }).join();
    EXPECT_EQ(fromThread, "스레드");
}
