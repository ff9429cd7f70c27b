/*
 * Implements a Visual Basic style runtime over Qt: string functions with 1-based positions, the
 * Val, CInt and CLng conversions, date arithmetic and date text, a numeric Format, and the Err
 * record. Every failure goes through raise, which has Err().Raise store the number and description
 * in the calling thread's record and then throw Error, so callers can catch Error or read Err
 * after recordError. textToNumber is the strict reader behind CInt, CLng and IsNumeric, while Val
 * reads only a leading number; both hand &H and &O forms to parseRadixLiteral. Dates are written
 * and read in one Korean 12-hour form, and a fixed date stands for a time without a date.
 */
#include "platform/vb/vb.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace vb {
namespace {

// Shared description of error 5, raised by Left, Right, Mid, InStr, DateAdd and DateDiff.
const QString kInvalidCall = QStringLiteral("Invalid procedure call or argument");

// Err().Raise fills the thread's Err record before the exception leaves, so handlers see the
// number already stored; the throw after it only lets this function keep its [[noreturn]] promise
// as the language sees it.
[[noreturn]] void raise(int32_t number, const QString& description) {
    Err().Raise(number, description);
    throw Error(number, description);  // not reached: Raise throws
}
[[noreturn]] void overflow() {
    raise(kOverflow, QStringLiteral("Overflow"));
}
[[noreturn]] void typeMismatch() {
    raise(kTypeMismatch, QStringLiteral("Type mismatch"));
}

// Only these four characters are dropped by Val, wherever they stand; any other whitespace stays
// and ends the number.
bool isValBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Either case of a hex letter is read. 99 for any other character makes the test d >= base reject
// it in base 8 and base 16 alike, and '8' or '9' give 8 and 9, which base 8 refuses.
int digitValue(QChar c) {
    const char16_t u = c.toUpper().unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return 99;
}

// "&H" / "&O" literals: a value that fits 16 bits is an Integer (so &HFFFF
// is -1), one that fits 32 bits a Long; larger ones overflow. False when
// `digits` holds a character that is no digit of the base.
bool parseRadixLiteral(const QString& digits, int base, double& out) {
    // Checking after each digit keeps v at most 0xFFFFFFFF before the next multiply, so v * 16 +
    // 15 cannot leave uint64_t; the hex digits "100000000" reach 0x100000000 and raise Overflow.
    uint64_t v = 0;
    for (QChar c : digits) {
        int d = digitValue(c);
        if (d >= base) return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFull) overflow();
    }
    // "FFFF" gives 65535, read back as Integer -1; "10000" gives 65536 and stays a Long;
    // "FFFFFFFF" becomes Long -1. Empty digits give 0 and true.
    if (v <= 0xFFFF) {
        out = static_cast<int16_t>(static_cast<uint16_t>(v));
    } else {
        out = static_cast<int32_t>(static_cast<uint32_t>(v));
    }
    return true;
}

// Strict conversion of a whole text to a number, as CInt("12.5") does.
double textToNumber(const QString& text) {
    // trimmed() drops every kind of whitespace at both ends, so "\t12\n" reads as 12.
    QString s = text.trimmed();
    if (s.startsWith(u'&')) {
        // Only H or O, in either case, may follow '&'; "&", "&H", "&X1" and "&HG" all raise Type
        // mismatch (13).
        int base = s.size() > 1 && s[1].toUpper() == u'H'   ? 16
                   : s.size() > 1 && s[1].toUpper() == u'O' ? 8
                                                            : 0;
        double v;
        if (base == 0 || s.size() == 2 || !parseRadixLiteral(s.mid(2), base, v)) typeMismatch();
        return v;
    }
    // A number must start with a digit, which commas may follow anywhere, then an optional point
    // and decimals; or a point with at least one digit; then an optional exponent marked e or d.
    // "1,234.5" and "1." pass; "", ".", "1.2.3" and "12abc" raise Type mismatch.
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?(\d[\d,]*\.?\d*|\.\d+)([eEdD][+-]?\d+)?$)"));
    if (!number.match(s).hasMatch()) typeMismatch();
    // Commas are dropped wherever they stand after the first digit, so "1,2,3" reads as 123.
    s.remove(u',');  // the thousands separator of the Korean locale
    // After the pattern check the only letter left is the exponent mark, so "1D3" becomes "1e3",
    // which is 1000.
    s.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    double v = s.toDouble(&ok);
    if (!ok) overflow();  // out of a Double's range
    return v;
}

double roundHalfEven(double v) {
    return std::nearbyint(v);
}

// Wall-clock seconds of a date since 0001-01-01, ignoring time zones and
// daylight saving as Visual Basic's Date does.
int64_t wallSeconds(const QDateTime& d) {
    // Days are counted as Julian day numbers; DateDiff only subtracts two of these values, so
    // their origin does not matter. The integer division drops milliseconds.
    return d.date().toJulianDay() * 86400 + d.time().msecsSinceStartOfDay() / 1000;
}

// Rounds toward minus infinity where C++ division truncates toward zero: floorDiv(7199, 3600) is 1
// and floorDiv(-1, 3600) is 0 - 1 = -1, so boundary counts stay right below zero too.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// DateToText prints only the time for this date, and TextToDate gives it to a time read alone, so
// such a value goes out and comes back unchanged.
const QDate kTimeOnlyDate(1899, 12, 30);  // the date of a time without a date

// The hour has no leading zero, minutes and seconds have two digits, and hours 0 and 12 both print
// as 12: 00:05:00 gives "오전 12:05:00", 13:10:00 gives "오후 1:10:00".
QString twelveHourTime(const QTime& t) {
    int h = t.hour() % 12;
    return QStringLiteral("%1 %2:%3:%4")
        .arg(t.hour() < 12 ? QStringLiteral("오전") : QStringLiteral("오후"))
        .arg(h == 0 ? 12 : h)
        .arg(t.minute(), 2, 10, QChar(u'0'))
        .arg(t.second(), 2, 10, QChar(u'0'));
}

// Applies a morning/afternoon marker to an hour; -1 when the pair is invalid.
int hourWithMarker(int hour, const QString& marker) {
    // Without a marker hours 0 to 23 pass. With one only 1 to 12 pass, 12 folds to 0 and the
    // afternoon adds 12: 12 AM gives 0, 12 PM gives 12, 1 오후 gives 13. Any marker other than 오후 or
    // PM (in any case) counts as morning.
    if (marker.isEmpty()) return hour <= 23 ? hour : -1;
    if (hour < 1 || hour > 12) return -1;
    bool pm = marker == QStringLiteral("오후") || marker.compare(u"PM", Qt::CaseInsensitive) == 0;
    return hour % 12 + (pm ? 12 : 0);
}

QTime parseTime(const QRegularExpressionMatch& m, int first) {
    // Captures from the time pattern: first is the marker before the time, then hour, minute,
    // optional second, and at first + 4 the marker after; a marker on both sides yields an invalid
    // time.
    QString before = m.captured(first), after = m.captured(first + 4);
    if (!before.isEmpty() && !after.isEmpty()) return {};
    int hour = hourWithMarker(m.captured(first + 1).toInt(), before.isEmpty() ? after : before);
    if (hour < 0) return {};
    // A missing second counts as 0; QTime is invalid for a minute or second above 59, which makes
    // TextToDate return an invalid date.
    int second = m.captured(first + 3).isEmpty() ? 0 : m.captured(first + 3).toInt();
    return QTime(hour, m.captured(first + 2).toInt(), second);
}

}  // namespace

// The description is kept as a QString and, converted to UTF-8, as the what() text of
// std::runtime_error.
Error::Error(int32_t number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

// Filling the fields before the throw means whoever catches the Error finds Err already describing
// it.
void ErrRecord::Raise(int32_t number, const QString& description) {
    Number = number;
    Description = description;
    throw Error(number, description);
}

ErrRecord& Err() {
    // thread_local gives each thread its own record, so an error on one thread never overwrites
    // another's.
    thread_local ErrRecord record;
    return record;
}

void recordError(const std::exception& e) {
    // An Error keeps its own number; any other exception is recorded as 440 with its what() text
    // read as UTF-8.
    if (auto* vbError = dynamic_cast<const Error*>(&e)) {
        Err().Number = vbError->number();
        Err().Description = vbError->description();
    } else {
        Err().Number = 440;  // Automation error: a failing call of another component
        Err().Description = QString::fromUtf8(e.what());
    }
}

// Only U+0020 counts here, unlike QString::trimmed, so tabs and line ends stay; RTrim below keeps
// the same rule.
QString LTrim(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    return s.mid(i);
}

QString RTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.left(n);
}

QString Trim(const QString& s) {
    return LTrim(RTrim(s));
}
QString LCase(const QString& s) {
    return s.toLower();
}
QString UCase(const QString& s) {
    return s.toUpper();
}

// A count beyond the length returns the whole text; a negative count raises error 5.
QString Left(const QString& s, int n) {
    if (n < 0) raise(kInvalidProcedureCall, kInvalidCall);
    return s.left(n);
}

QString Right(const QString& s, int n) {
    if (n < 0) raise(kInvalidProcedureCall, kInvalidCall);
    return n >= s.size() ? s : s.right(n);
}

QString Mid(const QString& s, int start1, int length) {
    // The default length -1 means the rest of the text, which QString::mid reads the same way:
    // Mid("abcdef", 2, 3) is "bcd", Mid("abc", 4) is "".
    if (start1 < 1 || length < -1) raise(kInvalidProcedureCall, kInvalidCall);
    if (start1 > s.size()) return {};
    return s.mid(start1 - 1, length);
}

// A start past the end gives 0 even for an empty find; an empty find otherwise returns start1. A
// miss, indexOf -1, becomes 0. InStr(3, "abcabc", "bc") searches from index 2, finds 4 and returns
// 5.
int InStr(int start1, const QString& s, const QString& find, Compare mode) {
    if (start1 < 1) raise(kInvalidProcedureCall, kInvalidCall);
    if (start1 > s.size()) return 0;
    if (find.isEmpty()) return start1;
    auto cs = mode == Compare::Text ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return static_cast<int>(s.indexOf(find, start1 - 1, cs)) + 1;
}

int InStrRev(const QString& s, const QString& find) {
    // An empty find returns the length; the search is always case-sensitive and a miss gives 0.
    if (find.isEmpty()) return static_cast<int>(s.size());
    return static_cast<int>(s.lastIndexOf(find)) + 1;
}

int StrComp(const QString& a, const QString& b, Compare mode) {
    // QString::compare may return any magnitude, so its sign is folded to -1, 0 or 1.
    int c = QString::compare(a, b, mode == Compare::Text ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

QString Replace(const QString& s, const QString& find, const QString& with) {
    // An empty find returns the text unchanged; matching is case-sensitive.
    if (find.isEmpty()) return s;
    QString out = s;
    return out.replace(find, with);
}

// Blanks are removed before reading, so "1 2 3" gives 123; "12abc" gives 12, "1,234" gives 1 and
// "abc" or "" give 0.
double Val(const QString& text) {
    QString s;
    for (QChar c : text) {
        if (!isValBlank(c)) s += c;
    }
    // "&HFFxyz" reads the digits "FF" and gives 255; "&Q1" and "&H" give 0; "&H100000000" raises
    // Overflow. A lone "&" skips this branch and reads as 0 below. Only valid digits are passed
    // on, so the result of parseRadixLiteral is not needed.
    if (s.startsWith(u'&') && s.size() > 1) {
        QChar kind = s[1].toUpper();
        int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base == 0) return 0;
        double v = 0;
        qsizetype end = 2;
        while (end < s.size() && digitValue(s[end]) < base) ++end;
        parseRadixLiteral(s.mid(2, end - 2), base, v);
        return v;
    }
    // Not anchored at the end, so only the leading number counts; commas end it.
    static const QRegularExpression leading(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?)"));
    QRegularExpressionMatch m = leading.match(s);
    if (!m.hasMatch()) return 0;
    QString number = m.captured(0);
    number.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    double v = number.toDouble(&ok);
    if (!ok) overflow();
    return v;
}

int16_t CInt(double v) {
    // NaN and infinities fail the range test and raise Overflow. 32767.5 rounds to 32768 and
    // overflows; -32768.5 rounds to -32768 and passes.
    double r = roundHalfEven(v);
    if (!(r >= -32768.0 && r <= 32767.0)) overflow();
    return static_cast<int16_t>(r);
}

int32_t CLng(double v) {
    // 2147483647.5 rounds to 2147483648 and raises Overflow; NaN fails as in CInt.
    double r = roundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) overflow();
    return static_cast<int32_t>(r);
}

// "12.5" gives 12, "40000" raises Overflow (6), "abc" raises Type mismatch (13).
int16_t CInt(const QString& s) {
    return CInt(textToNumber(s));
}
int32_t CLng(const QString& s) {
    return CLng(textToNumber(s));
}

bool IsNumeric(const QString& s) {
    // Only Error is caught, and the failed conversion has already stored 13 or 6 in Err, which a
    // false result leaves there. There is no Integer or Long range test, so "40000" is numeric.
    try {
        textToNumber(s);
        return true;
    } catch (const Error&) {
        return false;
    }
}

QDateTime Now() {
    QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());  // a Date holds whole seconds
}

QDateTime DateAdd(const QString& interval, int64_t number, const QDateTime& date) {
    // Intervals match in any case. "y" and "w" add days as "d" does, and "q" adds three months per
    // unit. Qt's addMonths and addYears move to the last valid day when the day does not exist, so
    // the 31st plus one month can land on the 28th.
    const QString i = interval.toLower();
    if (i == u"yyyy") return date.addYears(static_cast<int>(number));
    if (i == u"q") return date.addMonths(static_cast<int>(number * 3));
    if (i == u"m") return date.addMonths(static_cast<int>(number));
    if (i == u"d" || i == u"y" || i == u"w") return date.addDays(number);
    if (i == u"ww") return date.addDays(number * 7);
    if (i == u"h") return date.addSecs(number * 3600);
    if (i == u"n") return date.addSecs(number * 60);
    if (i == u"s") return date.addSecs(number);
    raise(kInvalidProcedureCall, kInvalidCall);
}

// Counts the boundaries of the interval crossed from d1 to d2, as DateDiff does.
int64_t DateDiff(const QString& interval, const QDateTime& d1, const QDateTime& d2) {
    const QString i = interval.toLower();
    const QDate a = d1.date(), b = d2.date();
    // Boundaries crossed, not time elapsed: the last day of one year to the first of the next is 1
    // for "yyyy".
    if (i == u"yyyy") return b.year() - a.year();
    // (month - 1) / 3 is the quarter index, March 0 and April 1, so the last day of March to the
    // first of April gives 1.
    if (i == u"q") return (b.year() - a.year()) * 4 + (b.month() - 1) / 3 - (a.month() - 1) / 3;
    if (i == u"m") return (b.year() - a.year()) * 12 + b.month() - a.month();
    // daysTo compares dates only, so the times of day play no part.
    if (i == u"d" || i == u"y") return a.daysTo(b);
    // Counts whole seven-day spans and truncates toward zero: 13 days give 1, -13 days give -1.
    if (i == u"w") return a.daysTo(b) / 7;
    if (i == u"ww") {
        // Sunday starts a week.
        QDate weekA = a.addDays(-(a.dayOfWeek() % 7)), weekB = b.addDays(-(b.dayOfWeek() % 7));
        return weekA.daysTo(weekB) / 7;
    }
    // 10:59:59 to 11:00:00 gives 1 for "h", 1 for "n" and 1 for "s", since each whole hour or
    // minute crossed counts.
    const int64_t s1 = wallSeconds(d1), s2 = wallSeconds(d2);
    if (i == u"h") return floorDiv(s2, 3600) - floorDiv(s1, 3600);
    if (i == u"n") return floorDiv(s2, 60) - floorDiv(s1, 60);
    if (i == u"s") return s2 - s1;
    raise(kInvalidProcedureCall, kInvalidCall);
}

QString DateToText(const QDateTime& d) {
    if (!d.isValid()) return {};
    const QTime t = d.time();
    const bool midnight = t.hour() == 0 && t.minute() == 0 && t.second() == 0;
    // The time-only date at midnight falls through and prints as the plain date "1899-12-30".
    if (d.date() == kTimeOnlyDate && !midnight) return twelveHourTime(t);
    QString date = d.date().toString(QStringLiteral("yyyy-MM-dd"));
    return midnight ? date : date + u' ' + twelveHourTime(t);
}

QDateTime TextToDate(const QString& text) {
    // arg replaces both %1 with the marker group, so the time pattern holds five groups; in
    // dateTime they follow year, month and day and start at group 4, in timeOnly they start at
    // group 1.
    static const QString marker = QStringLiteral("(오전|오후|AM|PM)");
    static const QString time =
        QStringLiteral(R"((?:%1\s*)?(\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s*%1)?)").arg(marker);
    // Separators -, / and . may be mixed, the year has exactly four digits, spaces may surround
    // the text and the case-insensitive option lets "am" and "pm" match.
    static const QRegularExpression dateTime(
        QStringLiteral(R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:\s+%1)?\s*$)").arg(time),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression timeOnly(QStringLiteral(R"(^\s*%1\s*$)").arg(time),
                                             QRegularExpression::CaseInsensitiveOption);

    QDate date;
    QTime t(0, 0);
    if (QRegularExpressionMatch m = dateTime.match(text); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Group 5 is the hour; when it is empty the text has no time and midnight stays.
        if (!m.captured(5).isEmpty()) t = parseTime(m, 4);
    } else if (QRegularExpressionMatch m = timeOnly.match(text); m.hasMatch()) {
        date = kTimeOnlyDate;
        t = parseTime(m, 1);
    }
    // Text matching neither pattern leaves the date invalid, as does month 13 or day 32; both give
    // an invalid QDateTime.
    if (!date.isValid() || !t.isValid()) return {};
    return QDateTime(date, t);
}

bool IsDate(const QString& s) {
    return TextToDate(s).isValid();
}

QString Format(double n, const QString& pattern) {
    // Placeholders: '0' always shows a digit, '#' only a significant one,
    // ',' groups thousands, '.' starts the decimals. Text around them is kept.
    qsizetype first = -1, last = -1;
    // The body runs from the first to the last placeholder character; text before it is the prefix
    // and after it the suffix, so "#,##0원" has suffix "원".
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (c == u'0' || c == u'#' || c == u',' || c == u'.') {
            if (first < 0) first = i;
            last = i;
        }
    }
    // A pattern with no placeholder is returned unchanged, whatever n is.
    if (first < 0) return pattern;
    const QString prefix = pattern.left(first), suffix = pattern.mid(last + 1);
    const QString body = pattern.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(u'.');
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    // '#' in the integer part limits nothing: all integer digits print, '0's only set the least
    // count, and any ',' turns on grouping.
    const int minInt = static_cast<int>(intPart.count(u'0'));
    const bool group = intPart.contains(u',');
    const int maxFrac = static_cast<int>(fracPart.count(u'0') + fracPart.count(u'#'));
    const int minFrac = static_cast<int>(fracPart.count(u'0'));

    // Format rounds half away from zero (unlike CInt).
    const double scale = std::pow(10.0, maxFrac);
    // Format(1234.5, "#,##0.00"): maxFrac 2, 1234.5 * 100 rounds to 123450, digits "1234.50",
    // grouping gives "1,234.50". Format(2.5, "0") gives "3".
    const double rounded = std::round(std::fabs(n) * scale) / scale;
    QString digits = QString::number(rounded, 'f', maxFrac);
    QString intDigits = digits.section(u'.', 0, 0);
    QString fracDigits = maxFrac > 0 ? digits.section(u'.', 1, 1) : QString();
    while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0')) fracDigits.chop(1);
    // A lone zero is dropped so that "###,###" prints nothing for 0.4; "0" puts it back through
    // minInt.
    if (intDigits == u"0") intDigits.clear();
    while (intDigits.size() < minInt) intDigits.prepend(u'0');
    if (group) {
        // Commas go in from the right every three digits: "1234567" becomes "1,234,567".
        for (qsizetype i = intDigits.size() - 3; i > 0; i -= 3) intDigits.insert(i, u',');
    }
    QString out = intDigits;
    // The point is written whenever the pattern has one, even when no decimals remain: Format(1,
    // "0.##") gives "1.".
    if (dot >= 0) out += u'.' + fracDigits;
    // The sign is only written when the rounded value is not zero, so Format(-0.4, "0") gives "0".
    const bool negative = n < 0 && rounded != 0;
    return prefix + (negative ? QStringLiteral("-") : QString()) + out + suffix;
}

}  // namespace vb
