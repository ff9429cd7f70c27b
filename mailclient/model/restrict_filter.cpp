/*
 * Parses a restriction such as [UnRead]=true And [Mileage]<>"x" into a list of conditions and
 * tests a mail's flags against them. splitAtAnd cuts the string into parts, and parse requires
 * each part to read [property], then = or <>, then a value. Anything else raises kOperationFailed
 * with a message that quotes the whole filter. matches requires every condition to hold.
 */
#include "mailclient/model/restrict_filter.h"

#include "mailclient/model/model_error.h"

namespace mailclient::model {
namespace {

[[noreturn]] void refuse(const QString& filter, const QString& why) {
    raise(kOperationFailed,
          QStringLiteral("조건 \"%1\"을(를) 해석할 수 없습니다: %2. [UnRead]=true|false와 "
                         "[Mileage]=\"텍스트\" 또는 <>\"텍스트\"를 And로 이어 쓸 수 있습니다.")
              .arg(filter, why));
}

// Splits at the word And (any letter case) outside quotes.
QStringList splitAtAnd(const QString& filter) {
    QStringList parts;
    QString current;
    bool quoted = false;
    QChar quote;
    // Inside quotes every character is copied until the same quote character comes again; the
    // other kind of quote does not close it, and an unclosed quote carries the rest of the string
    // into the current part.
    for (int i = 0; i < filter.size(); ++i) {
        QChar c = filter[i];
        if (quoted) {
            current += c;
            if (c == quote) quoted = false;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quoted = true;
            quote = c;
            current += c;
            continue;
        }
        // And must stand alone, with the start or whitespace before it and the end or whitespace
        // after it, so "Band" or "Anderson" is not cut. [UnRead]=true and [Mileage]="a and b"
        // gives two parts, and the quoted "a and b" stays whole.
        bool boundaryBefore = i == 0 || filter[i - 1].isSpace();
        if (boundaryBefore &&
            filter.mid(i, 3).compare(QStringLiteral("and"), Qt::CaseInsensitive) == 0 &&
            (i + 3 == filter.size() || filter[i + 3].isSpace())) {
            parts << current;
            current.clear();
            // Together with the loop's ++i this skips the three letters; the whitespace around
            // them stays in the parts and parse trims it.
            i += 2;
            continue;
        }
        current += c;
    }
    // The last part is always added, so an empty filter or a trailing And leaves an empty part
    // that parse refuses for lacking '['.
    parts << current;
    return parts;
}

}  // namespace

RestrictFilter RestrictFilter::parse(const QString& filter) {
    RestrictFilter result;
    for (QString part : splitAtAnd(filter)) {
        part = part.trimmed();
        if (!part.startsWith(u'[')) refuse(filter, QStringLiteral("[속성]이 와야 합니다"));
        int close = part.indexOf(u']');
        if (close < 0) refuse(filter, QStringLiteral("]가 없습니다"));
        // The property runs up to the first ']'; any text after that ']' is read as the
        // comparison.
        QString property = part.mid(1, close - 1).trimmed();
        QString rest = part.mid(close + 1).trimmed();
        Condition condition{};
        // <> is tested before =, so "<>" is never taken for a failed "=".
        if (rest.startsWith(QStringLiteral("<>"))) {
            condition.equal = false;
            rest = rest.mid(2).trimmed();
        } else if (rest.startsWith(u'=')) {
            condition.equal = true;
            rest = rest.mid(1).trimmed();
        } else {
            refuse(filter, QStringLiteral("비교는 =와 <>만 쓸 수 있습니다"));
        }
        if (property.compare(QStringLiteral("UnRead"), Qt::CaseInsensitive) == 0) {
            condition.property = Condition::UnRead;
            // Besides true and false, -1 and 1 count as true and 0 as false, -1 being the VB value
            // of True.
            if (rest.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || rest == u"-1" ||
                rest == u"1")
                condition.flag = true;
            else if (rest.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 ||
                     rest == u"0")
                condition.flag = false;
            else
                refuse(filter, QStringLiteral("[UnRead]는 true나 false와 비교합니다"));
        } else if (property.compare(QStringLiteral("Mileage"), Qt::CaseInsensitive) == 0) {
            condition.property = Condition::Mileage;
            // The value must begin and end with the same quote character and have at least two
            // characters; the text between is taken as it stands, with no escapes, so 'A1' gives
            // A1.
            if (rest.size() < 2 || !(rest.front() == u'"' || rest.front() == u'\'') ||
                rest.back() != rest.front())
                refuse(filter, QStringLiteral("[Mileage]는 따옴표로 묶은 텍스트와 비교합니다"));
            condition.text = rest.mid(1, rest.size() - 2).toStdString();
        } else {
            refuse(filter, QStringLiteral("지원하지 않는 속성 [%1]").arg(property));
        }
        result.conditions_.push_back(std::move(condition));
    }
    return result;
}

bool RestrictFilter::matches(bool unread, const std::string& mileage) const {
    for (const Condition& c : conditions_) {
        // Mileage is compared exactly and with letter case, as UTF-8 bytes.
        bool same = c.property == Condition::UnRead ? unread == c.flag : mileage == c.text;
        // For <> a condition that holds makes the mail fail; with no conditions at all the loop is
        // skipped and every mail matches.
        if (same != c.equal) return false;
    }
    return true;
}

}  // namespace mailclient::model
