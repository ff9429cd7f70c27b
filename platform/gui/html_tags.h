// HTML as Qt's rich-text parser reads it, which is not as a browser does:
// "<" opens a tag even before a space ("< b>"), a name or key may be quoted,
// a single-quoted word goes on past a quote after a backslash, a closing tag
// needs its name right after "</", a comment runs to "-->" and any other
// "<!" to the next '>', any '/' before a tag's '>' closes it at once, and
// <script>, <style> and <title> hold tags like any element. Read here only
// as far as what a page costs Qt's layout needs (html_layout_cost.h).
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace gui::html {

// Elements by what Qt's parser and importer make of them.
enum class Kind : quint8 {
    Other,
    Table,
    Row,
    Cell,        // td
    HeaderCell,  // th
    RowGroup,    // thead, tbody, tfoot
    Caption,
    Paragraph,
    ListItem,
    List,  // ul, ol
    DefinitionList,
    DefinitionTerm,
    DefinitionData,
    Body,
    Head,
    Image,
    LineBreak,
};

struct ElementInfo {
    Kind kind = Kind::Other;
    bool childless = false;  // closed as soon as opened
    bool block = false;      // starts a paragraph of its own
    bool hidden = false;     // it and what it holds are not laid out
    bool styleSheet = false;
};

// By the name in lower case; an unknown name is an inline element.
ElementInfo elementInfo(const QString& lowerName);

// Whether two tag names are one, as Qt compares them: both in lower case.
bool sameTagName(QStringView a, QStringView b);

// A word of a tag: quoted, or up to a space, '>', "/>", '<' or '='.
struct Word {
    QStringView text;        // without its quotes
    bool reference = false;  // holds '&': Qt decodes what it names
};

// A span of more columns or rows than this is taken as this.
inline constexpr qint64 kMaxSpan = 1 << 20;

// What an element's attributes tell of its cost.
struct Attributes {
    qint64 columns = 1, rows = 1;  // a cell's spans, as Qt reads them
    bool floats = false;           // align="left" or "right" (a picture floats)
    bool uncertain = false;        // a key or span with a character reference
};

struct Token {
    enum Type { End, Character, Open, Close } type = End;
    QChar character;  // of text
    Word name;        // of an element opened or closed (never empty when opened)
    Attributes attributes;
    bool closedAtOnce = false;  // "<b/>"
};

class TagReader {
public:
    explicit TagReader(QStringView html) : s_(html) {}
    Token next();

private:
    bool at(QChar c, qsizetype ahead = 0) const;
    void eatSpace();
    void skipPast(QChar c);
    Word word();
    void declaration();
    bool attributesAndEnd(Attributes& attributes);

    QStringView s_;
    qsizetype pos_ = 0;
};

}  // namespace gui::html
