/*
 * Splits HTML into tokens the way Qt's rich-text parser does. Each call to TagReader::next returns
 * one text character, an opening tag with the attributes that matter to cost, or a closing tag,
 * and it passes over comments, declarations and nameless tags on the way. The reader moves a
 * position forward over a borrowed view of the page, and names and attribute words are views into
 * that same page, so the page must outlive the tokens. elementInfo maps a lower-case name to its
 * kind and flags from a table built once, and sameTagName compares names ignoring case.
 */
#include "platform/gui/html_tags.h"

#include <QHash>
#include <algorithm>

namespace gui::html {

namespace {

bool isAscii(QStringView s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Only A–Z move to a–z, 32 code points apart; every other character passes unchanged.
char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

}  // namespace

bool sameTagName(QStringView a, QStringView b) {
    // When both names are ASCII, the lengths and the folded characters are compared in place, with
    // no QString built; otherwise both are copied and lowered by Qt.
    if (isAscii(a) && isAscii(b))
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](QChar x, QChar y) {
                   return asciiLower(x.unicode()) == asciiLower(y.unicode());
               });
    return a.toString().toLower() == b.toString().toLower();
}

ElementInfo elementInfo(const QString& lowerName) {
    // Built once, on the first call, under the C++ rule for static locals.
    static const QHash<QString, ElementInfo> known = [] {
        QHash<QString, ElementInfo> k;
        // A block entry with the given kind that is not childless and starts a paragraph of its
        // own.
        const auto block = [](Kind kind = Kind::Other) { return ElementInfo{kind, false, true}; };
        k.insert(QStringLiteral("table"), {Kind::Table});
        k.insert(QStringLiteral("tr"), {Kind::Row});
        k.insert(QStringLiteral("td"), block(Kind::Cell));
        k.insert(QStringLiteral("th"), block(Kind::HeaderCell));
        for (const char* name : {"thead", "tbody", "tfoot"})
            k.insert(QString::fromLatin1(name), {Kind::RowGroup});
        k.insert(QStringLiteral("caption"), block(Kind::Caption));
        k.insert(QStringLiteral("p"), block(Kind::Paragraph));
        k.insert(QStringLiteral("li"), block(Kind::ListItem));
        k.insert(QStringLiteral("ul"), block(Kind::List));
        k.insert(QStringLiteral("ol"), block(Kind::List));
        k.insert(QStringLiteral("dl"), block(Kind::DefinitionList));
        k.insert(QStringLiteral("dt"), block(Kind::DefinitionTerm));
        k.insert(QStringLiteral("dd"), block(Kind::DefinitionData));
        k.insert(QStringLiteral("body"), block(Kind::Body));
        for (const char* name :
             {"div", "blockquote", "pre", "h1", "h2", "h3", "h4", "h5", "h6", "center"})
            k.insert(QString::fromLatin1(name), block());
        // hr both closes at once and starts a paragraph.
        k.insert(QStringLiteral("hr"), {Kind::Other, true, true});
        k.insert(QStringLiteral("img"), {Kind::Image, true});
        k.insert(QStringLiteral("br"), {Kind::LineBreak, true});
        k.insert(QStringLiteral("meta"), {Kind::Other, true});
        // These four are hidden; style is also marked as a style sheet.
        k.insert(QStringLiteral("head"), {Kind::Head, false, false, true});
        k.insert(QStringLiteral("title"), {Kind::Other, false, false, true});
        k.insert(QStringLiteral("script"), {Kind::Other, false, false, true});
        k.insert(QStringLiteral("style"), {Kind::Other, false, false, true, true});
        return k;
    }();
    // The lookup is exact, so the caller lowers the name first ("TD" finds nothing); an unknown
    // name gets a default entry: Other, inline, laid out.
    return known.value(lowerName);
}

Token TagReader::next() {
    Token token;
    // Each turn either returns one token or skips a declaration or nameless tag; at the end of the
    // page the default End token is returned.
    while (pos_ < s_.size()) {
        const QChar c = s_[pos_++];
        // Any character outside a tag, a stray '>' included, is one Character token.
        if (c != u'<') {
            token.type = Token::Character;
            token.character = c;
            return token;
        }
        // Space after '<' is skipped, so "< b>" opens b.
        eatSpace();
        if (at(u'!')) {
            declaration();
            continue;
        }
        // No space is skipped after '/', so "</ b>" gives an empty name; anything after the name
        // up to '>' is ignored.
        if (at(u'/')) {
            ++pos_;
            token.type = Token::Close;
            token.name = word();
            token.name.text = token.name.text.trimmed();
            skipPast(u'>');
            return token;
        }
        token.name = word();
        // A tag without a name makes a node that never holds another; Qt
        // reads no attributes for it and goes to the next '>', quoted or not.
        if (token.name.text.isEmpty()) {
            skipPast(u'>');
            continue;
        }
        token.type = Token::Open;
        token.closedAtOnce = attributesAndEnd(token.attributes);
        return token;
    }
    return token;
}

// Out of range reads as false rather than indexing past the view.
bool TagReader::at(QChar c, qsizetype ahead) const {
    return pos_ + ahead < s_.size() && s_[pos_ + ahead] == c;
}

// U+2029 counts as space for isSpace but is not eaten here.
void TagReader::eatSpace() {
    while (pos_ < s_.size() && s_[pos_].isSpace() && s_[pos_] != QChar::ParagraphSeparator) ++pos_;
}

// With no c left the position goes to the end, so a tag missing its '>' takes the rest of the
// page.
void TagReader::skipPast(QChar c) {
    const qsizetype end = s_.indexOf(c, pos_);
    pos_ = end < 0 ? s_.size() : end + 1;
}

Word TagReader::word() {
    const qsizetype start = pos_;
    if (at(u'"') || at(u'\'')) {
        const QChar quote = s_[pos_++];
        // An unterminated quote runs to the end of the page.
        qsizetype end = s_.size();
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_++];
            // A single quote after a backslash does not end the word.
            if (c == quote && (quote == u'"' || s_[pos_ - 2] != u'\\')) {
                end = pos_ - 1;
                break;
            }
        }
        const QStringView text = s_.mid(start + 1, end - start - 1);
        return {text, text.contains(u'&')};
    }
    while (pos_ < s_.size()) {
        const QChar c = s_[pos_];
        // '/' stops a word only before '>', so "a/b" stays one word.
        if (c == u'>' || (c == u'/' && at(u'>', 1)) || c == u'<' || c == u'=' || c.isSpace()) break;
        ++pos_;
    }
    const QStringView text = s_.mid(start, pos_ - start);
    return {text, text.contains(u'&')};
}

// After "<!": a comment to "-->", anything else to the next '>'.
void TagReader::declaration() {
    ++pos_;
    if (at(u'-') && at(u'-', 1)) {
        // The search starts after the two dashes, so "<!-->" is not closed by its own dashes.
        const qsizetype end = s_.indexOf(u"-->", pos_ + 2);
        pos_ = end < 0 ? s_.size() : end + 3;
    } else {
        skipPast(u'>');
    }
}

namespace {

// A span as Qt reads it: a whole number, else 1.
qint64 spanOf(const Word& value, Attributes& attributes) {
    // A '&' could decode to any number, so the widest span is taken and the attributes are marked
    // uncertain.
    if (value.reference) {
        attributes.uncertain = true;
        return kMaxSpan;
    }
    bool ok = false;
    // A value that is not a whole number gives 1, and zero or negative values clamp to 1: "0"
    // gives 1, "3" gives 3.
    const int n = value.text.toInt(&ok);
    return ok ? std::max(1, n) : 1;
}

bool startsLeftOrRight(const Word& value) {
    // This is a prefix test that ignores case, made after trimming, so "Left " and "rightish" both
    // float; a reference counts as floating, the costlier reading.
    const QStringView v = value.text.trimmed();
    return value.reference || v.startsWith(u"left", Qt::CaseInsensitive) ||
           v.startsWith(u"right", Qt::CaseInsensitive);
}

}  // namespace

// The attributes, then the rest of the tag up to '>', where any '/' closes
// the element. True when closed.
bool TagReader::attributesAndEnd(Attributes& attributes) {
    while (pos_ < s_.size()) {
        eatSpace();
        if (at(u'>') || at(u'/')) break;
        const Word key = word();
        // word() does not move at '<' or '=', so an empty key must end the list or the loop would
        // not advance.
        if (key.text.isEmpty()) break;
        eatSpace();
        Word value;
        if (at(u'=')) {
            ++pos_;
            eatSpace();
            value = word();
        }
        // A key holding '&' could name any attribute, so it takes every costly reading at once.
        if (key.reference)
            attributes = {kMaxSpan, kMaxSpan, true, true};
        else if (key.text.compare(u"colspan", Qt::CaseInsensitive) == 0)
            attributes.columns = spanOf(value, attributes);
        else if (key.text.compare(u"rowspan", Qt::CaseInsensitive) == 0)
            attributes.rows = spanOf(value, attributes);
        else if (key.text.compare(u"align", Qt::CaseInsensitive) == 0)
            attributes.floats = startsLeftOrRight(value);
    }
    bool closed = false;
    // Everything left up to '>' is skipped, and a '/' anywhere on the way closes the element, as
    // in "<b / x>".
    while (pos_ < s_.size() && s_[pos_] != u'>') {
        if (s_[pos_] == u'/') closed = true;
        ++pos_;
    }
    ++pos_;
    return closed;
}

}  // namespace gui::html
