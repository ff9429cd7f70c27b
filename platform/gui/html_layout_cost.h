// What a page of HTML will cost Qt's rich-text view (QTextDocument::setHtml
// and the layout after it), estimated from the page's tags before Qt sees it.
//
// Qt nests elements by its own rules: an unclosed tag stays open, a <td>
// without a row gets a table of its own, a quoted attribute hides a '>', and
// a table that follows a table's last cell lands inside that table. Its
// layout grows with that nesting: each table inside a table doubles the work
// of everything in it (the cells are laid out once to measure and again to
// place), a few thousand nested tables overflow the stack, deep nesting costs
// its depth for every element, and list items, long unbroken words, format
// changes and pictures in one paragraph, floating pictures and style-sheet
// rules each grow with the square (or more) of their count. The scan reads
// tags as Qt's HTML parser and its importer do and counts those costs; where
// it cannot tell how Qt reads a tag it takes the costlier reading, so it
// never counts less nesting than Qt.
#pragma once

#include <QStringView>
#include <QtGlobal>

namespace gui {

struct HtmlLayoutLimits {
    int depth;       // elements open at once
    int tableDepth;  // tables within tables
    double work;     // layout work, in units of one plain paragraph
};

// What Qt's view lays out in a third of a second or less on an ordinary
// desktop (one unit is about 6 µs). Real mail stays below: of 1,210 HTML
// mails of a public spam corpus, the deepest nests 245 elements (unclosed
// <option>s) and 8 tables, nine in ten cost under 8,400 units.
inline constexpr HtmlLayoutLimits kHtmlLayoutLimits{512, 12, 50000};

struct HtmlLayoutCost {
    int depth = 0;
    int tableDepth = 0;
    qint64 elements = 0;
    double work = 0;
    // False once a limit is passed; the scan stops there, so the figures
    // are then lower bounds.
    bool fits = true;
};

HtmlLayoutCost MeasureHtmlLayout(QStringView html,
                                 const HtmlLayoutLimits& limits = kHtmlLayoutLimits);

}  // namespace gui
