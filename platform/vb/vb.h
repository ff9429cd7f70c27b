// The Visual Basic runtime behaviour the deliverables rely on, written once.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace vb {

// Booleans as Visual Basic stores them in records, files and return values.
inline constexpr int16_t True = -1;
inline constexpr int16_t False = 0;
inline int16_t fromBool(bool b) {
    return b ? True : False;
}

// The line end of message texts, files and protocol lines.
inline const QString vbCrLf = QStringLiteral("\r\n");

// Comparison modes of InStr and StrComp.
enum class Compare { Binary = 0, Text = 1 };

// A run-time error as a late-bound call or a conversion raises it.
class Error : public std::runtime_error {
public:
    Error(int32_t number, const QString& description);
    int32_t number() const { return number_; }
    QString description() const { return description_; }

private:
    int32_t number_;
    QString description_;
};

// Common run-time error numbers.
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kInvalidProcedureCall = 5;
inline constexpr int32_t kFileNotFound = 53;

// The last error, like Visual Basic's Err object (per thread).
struct ErrRecord {
    int32_t Number = 0;
    QString Description;
    void Clear() {
        Number = 0;
        Description.clear();
    }
    void Raise(int32_t number, const QString& description);  // records, then throws Error
};
ErrRecord& Err();
// Records an exception caught by code that goes on past errors.
void recordError(const std::exception& e);

QString Trim(const QString& s);  // spaces only, both ends
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString LCase(const QString& s);
QString UCase(const QString& s);
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
QString Mid(const QString& s, int start1, int length = -1);  // 1-based start
// 1-based position of `find` in `s` from `start1`, 0 when absent.
int InStr(int start1, const QString& s, const QString& find, Compare mode = Compare::Binary);
inline int InStr(const QString& s, const QString& find, Compare mode = Compare::Binary) {
    return InStr(1, s, find, mode);
}
int InStrRev(const QString& s, const QString& find);
// -1, 0 or 1; binary compares UTF-16 units, text ignores case.
int StrComp(const QString& a, const QString& b, Compare mode = Compare::Binary);
QString Replace(const QString& s, const QString& find, const QString& with);

// Val: the leading number of a text ("12abc" -> 12, "" -> 0).
double Val(const QString& s);
// CInt / CLng: round half to even; Overflow (6) out of range, Type mismatch (13)
// for text that is not a number.
int16_t CInt(double v);
int32_t CLng(double v);
int16_t CInt(const QString& s);
int32_t CLng(const QString& s);
// IsNumeric: the text converts to a number as CInt and CLng read it (spaces
// around, sign, thousands commas, decimals, exponent, &H and &O forms).
bool IsNumeric(const QString& s);

QDateTime Now();
// DateAdd / DateDiff with the intervals "yyyy", "m", "d", "h", "n", "s", "ww".
QDateTime DateAdd(const QString& interval, int64_t number, const QDateTime& date);
int64_t DateDiff(const QString& interval, const QDateTime& d1, const QDateTime& d2);

// Date <-> text in the one format every program shares (the Korean default:
// "2026-12-12 오후 1:10:00"; a date at midnight is just "2026-12-12").
QString DateToText(const QDateTime& d);
// Also accepts "yyyy-MM-dd HH:mm:ss" and a date alone; invalid when it does not convert.
QDateTime TextToDate(const QString& s);
bool IsDate(const QString& s);

// Format(n, "###,###") and the few other patterns the programs use ("0", "#,##0").
QString Format(double n, const QString& pattern);

}  // namespace vb
