/*
 * Tests the vb layer's numeric conversions, number formatting, date text, string functions and Err
 * recording, mostly as tables of cases checked in a loop that stream the input into each failure
 * message. errorOf turns a thrown vb Error into its number, so a case can expect a particular
 * error rather than just any failure. Err is shared state; the test that checks it clears it
 * before relying on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/vb/vb.h"

using namespace vb;

namespace {

// The error number a call raises, or nothing.
template <typename F>
std::optional<int32_t> errorOf(F f) {
    // Only vb's Error is caught; any other exception escapes, and GoogleTest fails the test with
    // it.
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    // No value means the call returned normally, so a case that expects an error fails when
    // nothing is thrown.
    return std::nullopt;
}

// Rounding goes half to even before the range check: 2.5 becomes 2 and -2.5 becomes -2, while
// 32767.5 becomes 32768, which overflows CInt but fits CLng. Likewise -32768.5 rounds to -32768
// and still fits.
TEST(VbConversion, CIntAndCLngRoundHalfToEvenAndCheckTheRange) {
    struct Case {
        double in;
        std::optional<int16_t> cint;  // nothing: Overflow
        std::optional<int32_t> clng;
    };
    const Case cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 2},
        {2.5, 2, 2},
        {-0.5, 0, 0},
        {-1.5, -2, -2},
        {-2.5, -2, -2},
        {2.4999, 2, 2},
        {32767.4, 32767, 32767},
        {32767.5, {}, 32768},
        {-32768.5, -32768, -32768},
        {-32769, {}, -32769},
        {2147483647.4, {}, 2147483647},
        {2147483647.5, {}, {}},
        {-2147483648.5, {}, INT32_MIN},
        {NAN, {}, {}},
        {INFINITY, {}, {}},
    };
    for (const Case& c : cases) {
        // An empty expectation means the call must raise kOverflow.
        if (c.cint)
            EXPECT_EQ(CInt(c.in), *c.cint) << c.in;
        else
            EXPECT_EQ(errorOf([&] { CInt(c.in); }), kOverflow) << c.in;
        if (c.clng)
            EXPECT_EQ(CLng(c.in), *c.clng) << c.in;
        else
            EXPECT_EQ(errorOf([&] { CLng(c.in); }), kOverflow) << c.in;
    }
}

// Text is rounded the same way ("12.5" gives 12, "13.5" gives 14) and may carry spaces, commas,
// exponents and &H or &O prefixes. "&HFFFF" gives -1 for CInt. Texts that are not numbers expect
// 13; "40000" expects 6.
TEST(VbConversion, TextConversionsRaiseTypeMismatchOrOverflow) {
    struct Case {
        const char* in;
        std::optional<int32_t> value;
        int32_t error;  // when no value
    };
    const Case cases[] = {
        {" 12 ", 12, 0},  {"12.5", 12, 0},   {"13.5", 14, 0},   {"-7", -7, 0},   {"1,000", 1000, 0},
        {"1e3", 1000, 0}, {"&H10", 16, 0},   {"&HFFFF", -1, 0}, {"&o17", 15, 0}, {"", {}, 13},
        {"abc", {}, 13},  {"12abc", {}, 13}, {"&Hxyz", {}, 13}, {"inf", {}, 13}, {"40000", {}, 6},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.in);
        if (c.value)
            EXPECT_EQ(CInt(text), *c.value) << c.in;
        else
            EXPECT_EQ(errorOf([&] { CInt(text); }), c.error) << c.in;
    }
    // CLng takes what is past CInt's range, including "40000" and "&H10000" (65536); ten digits
    // are too many for it.
    EXPECT_EQ(CLng(QStringLiteral("40000")), 40000);
    EXPECT_EQ(CLng(QStringLiteral("&H10000")), 65536);
    EXPECT_EQ(errorOf([] { CLng(QStringLiteral("9999999999")); }), kOverflow);
}

// IsNumeric accepts the spellings the conversions read but ignores range, so "9999999999" counts
// even though CLng overflows on it, while "1e999" does not count.
TEST(VbConversion, IsNumericAcceptsWhatTheConversionsRead) {
    const std::pair<const char*, bool> cases[] = {
        {"12", true},         {" 12 ", true},  {"-7", true},   {"+3", true},     {"12.5", true},
        {".5", true},         {"1,000", true}, {"1e3", true},  {"&H10", true},   {"&o17", true},
        {"9999999999", true},  // a number, though too big for CLng
        {"", false},          {" ", false},    {"abc", false}, {"12abc", false}, {"1 2", false},
        {"-", false},         {"&H", false},   {"inf", false}, {"1e999", false}, {"십", false},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(IsNumeric(QString::fromUtf8(in)), expected) << in;
}

// Val skips whitespace even between digits (" 1 2 3" gives 123) and stops at the first character
// that cannot continue the number: "1,000" gives 1 and a hyphen after digits ends the number. "d"
// works as an exponent, so "1d2" is 100. "&HFFFF" gives -1 but "&H10000" gives 65536.
TEST(VbConversion, ValReadsTheLeadingNumber) {
    const std::pair<const char*, double> cases[] = {
        {"12abc", 12},        {"", 0},       {"abc", 0},    {" 1 2 3", 123}, {"\t-3.5e2x", -350},
        {".5", 0.5},          {"1,000", 1},  {"&HFF", 255}, {"&HFFFF", -1},  {"&H10000", 65536},
        {"&HFFFFFFFF", -1},   {"&O17z", 15}, {"1d2", 100},  {"-", 0},        {"5.", 5},
        {"2026-12-12", 2026},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(in)), expected) << in;
    // A hex literal longer than eight digits raises an error instead of being cut short.
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("&H123456789")); }), kOverflow);
}

// A '#' shows no digit for zero (0 with "###,###" gives ""), '0' forces one, a comma groups
// thousands, and literal text such as " KB" is kept. Halves round away from zero here, unlike
// CInt: 2.5 with "0" gives 3 and -2.5 gives -3. "#.##" keeps the point for a whole number, so 5
// gives "5.".
TEST(VbFormat, PatternsOfThePrograms) {
    struct Case {
        double n;
        const char* pattern;
        const char* out;
    };
    const Case cases[] = {
        {0, "###,###", ""},
        {1234567, "###,###", "1,234,567"},
        {999, "###,###", "999"},
        {1000, "###,###", "1,000"},
        {-1234, "###,###", "-1,234"},
        {1234.5, "###,###", "1,235"},
        {0, "#,##0", "0"},
        {12345, "#,##0", "12,345"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {7, "0", "7"},
        {5, "#.##", "5."},
        {1.5, "0.00", "1.50"},
        {42, "#,##0 KB", "42 KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.n, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.out))
            << c.n << " " << c.pattern;
    }
}

// Times are written on a 12-hour clock, with the marker before the hour: 13:10 becomes 1:10 after
// 오후, and both midnight and noon show as 12. A time of exactly midnight drops the time part, and
// the last case's date drops the date part, so TextToDate must restore that date for a time-only
// text.
TEST(VbDates, TextFormatRoundTrips) {
    struct Case {
        QDateTime date;
        const char* text;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 12), QTime(13, 10, 0)), "2026-12-12 오후 1:10:00"},
        {QDateTime(QDate(2026, 1, 2), QTime(0, 0, 5)), "2026-01-02 오전 12:00:05"},
        {QDateTime(QDate(2026, 1, 2), QTime(12, 0, 0)), "2026-01-02 오후 12:00:00"},
        {QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7)), "2026-01-02 오전 9:05:07"},
        {QDateTime(QDate(2026, 1, 2), QTime(23, 59, 59)), "2026-01-02 오후 11:59:59"},
        {QDateTime(QDate(2026, 12, 12), QTime(0, 0)), "2026-12-12"},
        {QDateTime(QDate(1899, 12, 30), QTime(13, 10)), "오후 1:10:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateToText(c.date), QString::fromUtf8(c.text));
        EXPECT_EQ(TextToDate(QString::fromUtf8(c.text)), c.date) << c.text;
    }
}

TEST(VbDates, TextToDateAcceptsOtherSpellingsAndRejectsNonsense) {
    const QDateTime oneTen(QDate(2026, 12, 12), QTime(13, 10, 0));
    const std::pair<const char*, QDateTime> accepted[] = {
        {"2026-12-12 13:10:00", oneTen},
        {" 2026-12-12  오후 1:10 ", oneTen},
        {"2026/12/12 1:10:00 PM", oneTen},
        {"2026-12-12 오전 12:30:00", QDateTime(QDate(2026, 12, 12), QTime(0, 30))},
        {"2026-2-3", QDateTime(QDate(2026, 2, 3), QTime(0, 0))},
    };
    for (const auto& [text, date] : accepted)
        EXPECT_EQ(TextToDate(QString::fromUtf8(text)), date) << text;
    // Rejected: impossible days, hours or minutes out of range, hour 13 with a 12-hour marker, two
    // markers, and a text with the year last.
    for (const char* text :
         {"", "yesterday", "2026-02-30", "2026-12-12 25:00:00", "2026-12-12 오후 13:10:00",
          "2026-12-12 오후 1:10:00 PM", "2026-12-12 1:61:00", "12/12/2026"}) {
        EXPECT_FALSE(IsDate(QString::fromUtf8(text))) << text;
    }
}

TEST(VbDates, DateAddAndDateDiffCountBoundaries) {
    const QDateTime jan31(QDate(2026, 1, 31), QTime(23, 59, 59));
    // Adding a month to a 31st clamps to the last day of the shorter month and keeps the time.
    EXPECT_EQ(DateAdd("m", 1, jan31), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)));
    EXPECT_EQ(DateAdd("d", -31, jan31).date(), QDate(2025, 12, 31));
    EXPECT_EQ(DateAdd("s", 1, jan31), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    EXPECT_EQ(DateAdd("ww", 2, jan31).date(), QDate(2026, 2, 14));
    EXPECT_EQ(errorOf([&] { DateAdd("x", 1, jan31); }), kInvalidProcedureCall);

    // DateDiff counts interval boundaries crossed, not whole units elapsed: two seconds across
    // midnight at a month's end count one month, day, hour, minute and week, but no year. Swapping
    // the arguments negates each count.
    const QDateTime next = jan31.addSecs(2);  // 2026-02-01 00:00:01
    struct Case {
        const char* interval;
        int64_t diff;
    };
    for (const Case& c : {Case{"yyyy", 0}, Case{"m", 1}, Case{"d", 1}, Case{"h", 1}, Case{"n", 1},
                          Case{"s", 2}, Case{"ww", 1}}) {
        EXPECT_EQ(DateDiff(c.interval, jan31, next), c.diff) << c.interval;
        EXPECT_EQ(DateDiff(c.interval, next, jan31), -c.diff) << c.interval;
    }
    const QDateTime newYear(QDate(2027, 1, 1), QTime(0, 0));
    // One hour across the year's end counts as a whole year.
    EXPECT_EQ(DateDiff("yyyy", QDateTime(QDate(2026, 12, 31), QTime(23, 0)), newYear), 1);
    EXPECT_EQ(DateDiff("d", QDateTime(QDate(2026, 12, 1), QTime(0, 0)), newYear), 31);
}

TEST(VbStrings, TrimAndSearch) {
    // Mid and Right count from 1; in Mid's Korean text, position 5 is the first character after
    // three characters and a space. Past the end Mid gives empty and Right gives the whole text,
    // while a start of 0 or a negative length raises kInvalidProcedureCall.
    EXPECT_EQ(Trim(QStringLiteral("  a b\t ")), QStringLiteral("a b\t"));  // spaces only
    EXPECT_EQ(LTrim(QStringLiteral("  x ")), QStringLiteral("x "));
    EXPECT_EQ(Mid(QStringLiteral("펠로린 필터"), 5), QStringLiteral("필터"));
    EXPECT_EQ(Mid(QStringLiteral("abc"), 9), QString());
    EXPECT_EQ(Right(QStringLiteral("abc"), 5), QStringLiteral("abc"));
    EXPECT_EQ(errorOf([] { Mid(QStringLiteral("abc"), 0); }), kInvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Left(QStringLiteral("abc"), -1); }), kInvalidProcedureCall);

    struct Case {
        int start;
        const char* s;
        const char* find;
        Compare mode;
        int pos;
    };
    // InStr returns a 1-based position, or 0 when not found. Text mode ignores case. An empty
    // search text returns the start, except in an empty string, and a start past the end gives 0.
    const Case cases[] = {
        {1, "Hello World", "world", Compare::Binary, 0},
        {1, "Hello World", "world", Compare::Text, 7},
        {8, "Hello World", "o", Compare::Binary, 8},
        {9, "Hello World", "o", Compare::Binary, 0},
        {3, "abc", "", Compare::Binary, 3},
        {1, "", "", Compare::Binary, 0},
        {20, "abc", "a", Compare::Binary, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InStr(c.start, QString::fromUtf8(c.s), QString::fromUtf8(c.find), c.mode), c.pos)
            << c.s << " / " << c.find << " from " << c.start;
    }
    EXPECT_EQ(InStrRev(QStringLiteral("a.b.c"), QStringLiteral(".")), 4);
    // Binary compares by character code, so "B" sorts before "a"; Text mode ignores case, putting
    // "B" after "a" and making "ABC" equal "abc".
    EXPECT_EQ(StrComp(QStringLiteral("B"), QStringLiteral("a")), -1);
    EXPECT_EQ(StrComp(QStringLiteral("B"), QStringLiteral("a"), Compare::Text), 1);
    EXPECT_EQ(StrComp(QStringLiteral("ABC"), QStringLiteral("abc"), Compare::Text), 0);
    EXPECT_EQ(Replace(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+")),
              QStringLiteral("a+b+c"));
}

TEST(VbErr, RaiseRecordsAndThrowsAndRecordErrorKeepsOtherExceptions) {
    // Err persists between calls and tests, so it is cleared first; raising an error both records
    // it in Err and throws it.
    Err().Clear();
    EXPECT_EQ(errorOf([] { CInt(99999.0); }), kOverflow);
    EXPECT_EQ(Err().Number, kOverflow);
    EXPECT_EQ(Err().Description, QStringLiteral("Overflow"));
    Err().Clear();
    // Any other exception gets a nonzero number and keeps its message as Description, while a vb
    // Error keeps its own number.
    recordError(std::runtime_error("file went away"));
    EXPECT_NE(Err().Number, 0);
    EXPECT_EQ(Err().Description, QStringLiteral("file went away"));
    recordError(Error(kFileNotFound, QStringLiteral("File not found")));
    EXPECT_EQ(Err().Number, kFileNotFound);
}

}  // namespace
