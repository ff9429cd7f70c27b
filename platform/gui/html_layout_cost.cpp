#include "platform/gui/html_layout_cost.h"

#include "platform/gui/html_tags.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

namespace gui {

namespace {

// Costs in units of one plain paragraph, measured with Qt 6.4's view
// (bench/gui/text_layout_bench.cpp times each shape at the limit).
// Everything laid out inside tables counts double for each table frame
// around it.
constexpr double kCharsPerUnit = 16;                 // text, about 0.4 µs a character
constexpr double kWordUnits = 0.5;                   // a line of its own in a narrow column
constexpr double kRunSquarePerUnit = 65536;          // a word that cannot break, squared...
constexpr double kCellRunSquarePerUnit = 1024;       // ...and in a table cell, broken anywhere
constexpr double kFormatSquarePerUnit = 512;         // format changes in one paragraph, squared
constexpr double kPictureUnits = 4;                  // a picture...
constexpr double kPictureSquarePerUnit = 32;         // ...and those in one paragraph, squared
constexpr double kGridCellUnits = 4;                 // each cell of a table's rows x columns
constexpr double kListItemsPerUnit = 64;             // the n-th item of a list costs n / 64
constexpr double kFloatSquarePerUnit = 64;           // floating pictures and tables, squared...
constexpr double kParagraphFloatCubePerUnit = 1024;  // ...and those in one paragraph, cubed
constexpr double kTableFloatWeight = 3;              // a floating table costs about three pictures
constexpr double kRunFormatsPerUnit = 1024;          // format changes x length of a word...
constexpr double kCellRunFormatsPerUnit = 24;        // ...and in a table cell
constexpr double kSelectorPairsPerUnit = 64;         // style-sheet selectors x elements
constexpr double kSelectorDepthStep = 4;             // ... each pair more the deeper the element
constexpr double kDepthPerUnit = 256;                // an element costs depth / 256 more

using html::Attributes;
using html::ElementInfo;
using html::Kind;
using html::Word;

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Names that are one to Qt hash apart only when they are not ASCII; then
// no open element is found for a closing tag, and nothing closes (the
// costlier reading).
quint32 hashOf(QStringView name) {
    quint32 h = 2166136261u;
    for (const QChar c : name) h = (h ^ asciiLower(c.unicode())) * 16777619u;
    return h;
}

// A table's grid as Qt's importer reads it before filling the table: rows
// of cells, each cell at the first column its row leaves free after the
// cells above that span into it.
struct Grid {
    struct Span {
        qint64 row = 0, columnSpan = 1, rowSpan = 1;
    };
    qint64 rows = 0;
    qint64 column = 0;  // the next free column of the last row
    qint64 widest = 0;
    std::vector<Span> spanAt;           // per column: the cell Qt last put there
    std::vector<qint64> coveredBefore;  // per column: rows covered by cells above
};

// Wider grids are not followed cell by cell (their cost ends the scan).
constexpr qint64 kMaxFollowedColumns = 1 << 16;

// An element as Qt holds it open.
struct Open {
    QStringView name;
    quint32 nameHash = 0;
    ElementInfo info;
    // A name with a character reference: Qt may read it as any element.
    bool anyElement = false;
    // Qt may have closed it already (a rule closed it there, or might have).
    bool detached = false;
    bool implied = false;    // a table or row Qt adds around a cell or row
    bool hidden = false;     // laid out nowhere
    bool mayHide = false;    // Qt may hide what it holds
    bool styleText = false;  // its text may be a style sheet
    // A table: how many tables its frame stands in, itself included, and
    // whether Qt surely puts each of its cells where the cell stands.
    int frame = 0;
    bool cellsInStep = true;
    qint64 items = 0;  // a list's items so far
    Grid grid;         // a table's

    // Not surely what it looks like: it counts as a table whose text may be
    // a style sheet and is laid out, and no closing tag or rule is taken to
    // close it.
    bool uncertain() const { return anyElement || detached; }
    bool tableLike() const { return anyElement || info.kind == Kind::Table; }
    Kind kind() const { return anyElement ? Kind::Other : info.kind; }
    bool is(Kind k) const { return !uncertain() && info.kind == k; }
};

class Scan {
public:
    Scan(QStringView html, const HtmlLayoutLimits& limits)
        : s_(html),
          limits_(limits),
          // Style can make any picture or table float; a page that never
          // says "float" (nor could spell it with a backslash escape or a
          // character reference) floats only pictures with align="left" or
          // "right".
          styleMayFloat_(html.contains(u"float", Qt::CaseInsensitive) || html.contains(u'\\') ||
                         html.contains(u"&#")) {}

    HtmlLayoutCost run() {
        html::TagReader reader(s_);
        while (cost_.fits) {
            const html::Token token = reader.next();
            if (token.type == html::Token::End) break;
            if (token.type == html::Token::Character)
                text(token.character);
            else if (token.type == html::Token::Close)
                closeTag(token.name);
            else
                element(token.name, token.attributes, token.closedAtOnce);
        }
        endParagraph();
        cost_.work += floats_ * floats_ / kFloatSquarePerUnit;
        cost_.work += selectors_ * selectorElements_ / kSelectorPairsPerUnit;
        check();
        return cost_;
    }

private:
    // Closes the nearest open element of that name, and all inside it. An
    // element that may be the one named (of uncertain name, or one Qt may
    // have closed) ends the search: then nothing is closed here, and what
    // Qt may have closed is marked so.
    void closeTag(const Word& word) {
        if (run_ > 0) ++runFormats_;
        if (word.reference) return;  // it may name anything
        const QStringView name = word.text;
        const quint32 hash = hashOf(name);
        if (openByHash_.value(hash) == 0 && anyElements_ == 0) return;
        for (auto i = qsizetype(open_.size()); i-- > 0;) {
            const Open& e = open_[size_t(i)];
            if (!e.anyElement && (e.nameHash != hash || !html::sameTagName(e.name, name))) continue;
            if (e.uncertain())
                detach(size_t(i));
            else
                popTo(size_t(i));
            return;
        }
    }

    // --- nesting, as Qt resolves it -------------------------------------
    //
    // The elements held open here are those Qt holds open, and perhaps
    // more: where Qt's choice is not known (an element of uncertain name
    // stands in the way), nothing is closed, and what Qt may have closed is
    // marked detached. So the nesting counted is never less than Qt's.

    // The nearest open element of this kind, or -1; `sure` when it is
    // surely one.
    qsizetype nearest(Kind kind, bool* sure = nullptr) const {
        for (auto i = qsizetype(open_.size()); i-- > 0;) {
            const Open& e = open_[size_t(i)];
            if (e.kind() != kind && !e.anyElement) continue;
            if (sure) *sure = !e.uncertain();
            return i;
        }
        return -1;
    }

    qsizetype nearestTable() const {
        for (auto i = qsizetype(open_.size()); i-- > 0;)
            if (open_[size_t(i)].tableLike()) return i;
        return -1;
    }

    void popTo(size_t index) {
        while (open_.size() > index) {
            const Open& e = open_.back();
            const bool table = e.tableLike();
            --openByHash_[e.nameHash];
            if (e.anyElement) --anyElements_;
            if (e.detached) --detached_;
            open_.pop_back();
            if (table) tableClosed();
        }
    }

    void push(Open e) {
        const Open* parent = open_.empty() ? nullptr : &open_.back();
        e.nameHash = hashOf(e.name);
        inherit(e, parent);
        const int around = cursor_;
        if (e.tableLike()) {
            e.frame = cursor_ + 1;
            cursor_ = e.frame;
            cost_.tableDepth = std::max(cost_.tableDepth, e.frame);
        }
        if (e.anyElement) {
            ++anyElements_;
            // It may be a cell spanning rows of any table it stands in.
            for (Open& o : open_) o.cellsInStep = false;
        }
        // Qt's importer skips a hidden element but not its closing: a hidden
        // table closes the importer's innermost table instead, a hidden row
        // or cell moves on another table's cells, a hidden list ends another
        // list. From then on where Qt puts things is not followed: the place
        // it fills only goes deeper, and all list items count as one list.
        const Kind k = e.kind();
        if (parent && parent->mayHide &&
            (e.anyElement || k == Kind::Table || k == Kind::Row || k == Kind::Cell ||
             k == Kind::HeaderCell || k == Kind::List))
            importerInStep_ = false;
        ++openByHash_[e.nameHash];
        if (e.detached) ++detached_;
        open_.push_back(e);
        cost_.depth = std::max(cost_.depth, int(open_.size()));
        charge(open_.back(), around);
        check();
    }

    // What an element takes from the one it stands in. Qt hides what a
    // hidden element holds, but not a table or row it adds there: those and
    // what they hold are laid out.
    static void inherit(Open& e, const Open* parent) {
        const bool shown = e.implied && !e.detached;
        e.hidden = !shown && !e.uncertain() && (e.info.hidden || (parent && parent->hidden));
        e.mayHide = !shown && (e.info.hidden || e.anyElement || (parent && parent->mayHide));
        e.styleText = e.uncertain() || e.info.styleSheet || (parent && parent->styleText);
    }

    // Marks the open elements from `from` up as ones Qt may have closed.
    void detach(size_t from) {
        for (size_t i = from; i < open_.size(); ++i) {
            if (!open_[i].detached) ++detached_;
            open_[i].detached = true;
            inherit(open_[i], i > 0 ? &open_[i - 1] : nullptr);
        }
    }

    // Qt's importer puts what follows a closed table into the outer table's
    // current cell, or at the end of the page when there is no outer table.
    // When the outer table's cells are used up (it went on after its last
    // cell, or its walk through them is out of step), the place stays inside
    // the closed table, and the next table nests there. So the place goes
    // back out only when the closed table stood in an open cell of a sure
    // outer table whose cells are in step.
    void tableClosed() {
        const qsizetype outer = nearestTable();
        if (outer < 0) {
            cursor_ = 0;
            return;
        }
        const Open& table = open_[size_t(outer)];
        if (!importerInStep_ || table.uncertain() || !table.cellsInStep) return;
        for (auto i = qsizetype(open_.size()); i-- > outer + 1;) {
            if (open_[size_t(i)].is(Kind::Cell) || open_[size_t(i)].is(Kind::HeaderCell)) {
                cursor_ = table.frame;
                return;
            }
        }
    }

    // Where Qt may stand an element of this kind (thead, tr, td, dt, ...).
    static bool allowedIn(Kind kind, Kind parent) {
        switch (kind) {
            case Kind::DefinitionData:
                return parent == Kind::DefinitionTerm || parent == Kind::DefinitionList;
            case Kind::DefinitionTerm:
                return parent == Kind::DefinitionList;
            case Kind::Row:
                return parent == Kind::Table || parent == Kind::RowGroup;
            case Kind::Cell:
            case Kind::HeaderCell:
                return parent == Kind::Row;
            case Kind::RowGroup:
            case Kind::Caption:
                return parent == Kind::Table;
            default:
                return true;
        }
    }

    static bool restricted(Kind kind) { return !allowedIn(kind, Kind::Other); }

    // Inserts a table or row that Qt adds around a cell or row; `sure` when
    // Qt surely adds it.
    void imply(Kind kind, bool sure) {
        Open e;
        e.name = kind == Kind::Table ? u"table" : u"tr";
        e.info.kind = kind;
        e.detached = !sure;
        e.implied = true;
        push(e);
    }

    // Where Qt puts a new element, before it opens:
    // - a <td> outside any row gets a table and a row of its own, a row
    //   outside any table a table;
    // - a paragraph closes the paragraph it would stand in, and the inline
    //   elements between; a list item closes a list item it would stand in;
    // - <body> closes <head>;
    // - an element that may stand only in certain parents closes what it
    //   may not stand in, and everything when no parent is allowed.
    void resolveParent(Kind kind) {
        bool sure = false;
        if (kind == Kind::Cell && (nearest(Kind::Row, &sure) < 0 || !sure)) {
            const bool none = nearest(Kind::Row) < 0;
            imply(Kind::Table, none);
            imply(Kind::Row, none);
        }
        if (kind == Kind::Row && (nearest(Kind::Table, &sure) < 0 || !sure))
            imply(Kind::Table, nearest(Kind::Table) < 0);
        if (open_.empty()) return;
        const size_t top = open_.size() - 1;
        switch (kind) {
            case Kind::Paragraph: {
                // Qt walks down over what is not a block (inline, hidden, tables,
                // rows) to the first block: a paragraph there is closed with all
                // it holds; otherwise a paragraph on top is.
                qsizetype i = qsizetype(top);
                while (i >= 0 && !open_[size_t(i)].uncertain() &&
                       !(open_[size_t(i)].info.block && !open_[size_t(i)].hidden))
                    --i;
                if (i >= 0 && open_[size_t(i)].is(Kind::Paragraph)) return popTo(size_t(i));
                const bool uncertain = i >= 0 && open_[size_t(i)].uncertain();
                if (open_[top].is(Kind::Paragraph)) popTo(top);
                // Qt may have gone on past an uncertain element, to close more.
                if (uncertain) detach(std::min(size_t(i), open_.size() - 1));
                return;
            }
            case Kind::ListItem:
                if (open_[top].is(Kind::ListItem)) popTo(top);
                return;
            case Kind::Body:
                while (!open_.empty() && open_.back().is(Kind::Head)) popTo(open_.size() - 1);
                if (!open_.empty() && open_.back().uncertain()) detach(open_.size() - 1);
                return;
            default:
                break;
        }
        if (!restricted(kind)) return;
        for (auto i = qsizetype(top); i >= 0; --i) {
            const Open& e = open_[size_t(i)];
            if (e.uncertain()) {
                // Qt may go on past it, down to a sure allowed parent.
                auto j = i;
                while (j > 0 && (open_[size_t(j - 1)].uncertain() ||
                                 !allowedIn(kind, open_[size_t(j - 1)].info.kind)))
                    --j;
                popTo(size_t(i) + 1);
                return detach(size_t(j));
            }
            if (allowedIn(kind, e.info.kind)) return popTo(size_t(i) + 1);
        }
        popTo(0);
    }

    void element(const Word& name, const Attributes& attributes, bool closed) {
        Open e;
        e.name = name.text;
        e.anyElement = name.reference;
        if (!e.anyElement) e.info = html::elementInfo(name.text.toString().toLower());
        resolveParent(e.kind());
        if (e.info.block) endParagraph();
        if (run_ > 0) ++runFormats_;
        const int around = cursor_;
        push(e);
        if (!cost_.fits) return;
        if (!open_.back().hidden) {
            const bool picture = e.kind() == Kind::Image;
            if (picture) {
                cost_.work += timesTables(kPictureUnits, around);
                paragraphPictures_ += timesTables(1, around);
            }
            if ((picture && attributes.floats) || (styleMayFloat_ && (picture || e.tableLike()))) {
                const double weight = timesTables(picture ? 1 : kTableFloatWeight, around);
                floats_ += weight;
                paragraphFloats_ += weight;
            }
        }
        switch (e.kind()) {
            case Kind::Row:
                row();
                break;
            case Kind::Cell:
            case Kind::HeaderCell:
                cell(attributes);
                break;
            case Kind::ListItem:
                listItem();
                break;
            case Kind::LineBreak:
                endRun();
                break;
            default:
                break;
        }
        check();
        if (closed || e.info.childless) popTo(open_.size() - 1);
    }

    // --- costs ---------------------------------------------------------

    static double timesTables(double work, int tables) { return std::ldexp(work, tables); }

    // What an element costs of itself, when it opens.
    // `around`: the tables around the place where it stands.
    void charge(const Open& e, int around) {
        ++cost_.elements;
        const double depth = double(open_.size());
        selectorElements_ += 1 + depth / kSelectorDepthStep;
        if (e.hidden) return;
        cost_.work += timesTables(1 + depth / kDepthPerUnit, around);
        if (!e.info.block) {
            ++formats_;
            paragraphTables_ = std::max(paragraphTables_, around);
        }
    }

    // The tables a row or cell may belong to: the innermost, and while that
    // is uncertain, the next ones out too.
    template <typename F>
    void forOwningTables(F f) {
        for (auto i = qsizetype(open_.size()); i-- > 0;) {
            Open& e = open_[size_t(i)];
            if (!e.tableLike()) continue;
            f(e);
            if (!e.uncertain()) return;
        }
    }

    // Whether the elements above `index` are all sure ones.
    bool sureAbove(qsizetype index) const {
        if (anyElements_ == 0 && detached_ == 0) return true;
        for (auto i = index + 1; i < qsizetype(open_.size()); ++i)
            if (open_[size_t(i)].uncertain()) return false;
        return true;
    }

    // Every row has as many cells as the widest.
    void row() {
        const qsizetype t = nearestTable();
        if (t >= 0 && !sureAbove(t)) open_[size_t(t)].cellsInStep = false;
        forOwningTables([this](Open& table) {
            Grid& grid = table.grid;
            ++grid.rows;
            grid.column = 0;
            cost_.work += timesTables(double(grid.widest) * kGridCellUnits, table.frame);
        });
    }

    void cell(const Attributes& spans) {
        const qsizetype t = nearestTable();
        if (t >= 0) {
            Open& table = open_[size_t(t)];
            if (!sureAbove(t)) table.cellsInStep = false;
            if (importerInStep_ && !table.uncertain() && table.cellsInStep) cursor_ = table.frame;
        }
        forOwningTables([this, &spans](Open& table) {
            Grid& grid = table.grid;
            if (grid.rows == 0) grid.rows = 1;
            const qint64 row = grid.rows - 1;
            place(table, row, spans);
            if (grid.column <= grid.widest) return;
            cost_.work +=
                timesTables(double(grid.column - grid.widest) * double(grid.rows) * kGridCellUnits,
                            table.frame);
            grid.widest = grid.column;
        });
    }

    // Puts a cell where Qt's importer puts it, and notes when it overlaps a
    // cell spanning down from above: Qt then cannot merge the cells as it
    // read them, and its walk through the cells as it fills them may come
    // to their end before the last cell (then a cell no longer moves the
    // place Qt fills).
    static void place(Open& table, qint64 row, const Attributes& spans) {
        Grid& grid = table.grid;
        const auto at = [&grid](qint64 c) { return size_t(c); };
        while (grid.column < qint64(grid.spanAt.size())) {
            const Grid::Span& above = grid.spanAt[at(grid.column)];
            if (above.row + above.rowSpan <= row) break;
            grid.column += above.columnSpan;
        }
        if (spans.uncertain) table.cellsInStep = false;
        const qint64 first = grid.column;
        grid.column = std::min(html::kMaxSpan * 2, grid.column + spans.columns);
        if (grid.column > kMaxFollowedColumns) {
            table.cellsInStep = false;
            return;
        }
        if (qint64(grid.spanAt.size()) < grid.column) {
            grid.spanAt.resize(at(grid.column));
            grid.coveredBefore.resize(at(grid.column));
        }
        for (qint64 c = first; c < grid.column; ++c) {
            if (grid.coveredBefore[at(c)] > row) table.cellsInStep = false;
            grid.spanAt[at(c)] = {row, spans.columns, spans.rows};
            if (spans.rows > 1)
                grid.coveredBefore[at(c)] = std::max(grid.coveredBefore[at(c)], row + spans.rows);
        }
    }

    // Qt numbers a list's items by counting the ones before.
    void listItem() {
        // On the nearest sure list: an uncertain one may be none.
        qsizetype l = qsizetype(open_.size());
        while (l-- > 0 && !open_[size_t(l)].is(Kind::List)) {
        }
        qint64& items = l < 0 || !importerInStep_ ? looseItems_ : open_[size_t(l)].items;
        ++items;
        cost_.work += timesTables(double(items) / kListItemsPerUnit, cursor_);
    }

    static bool breaksWords(QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    }

    void text(QChar c) {
        const Open* e = open_.empty() ? nullptr : &open_.back();
        if (e && e->styleText && (c == u'{' || c == u',')) ++selectors_;
        if (e && e->hidden) return;
        const int t = cursor_;
        cost_.work += timesTables(1 / kCharsPerUnit, t);
        if (breaksWords(c)) return endRun();
        if (run_ > 0 && t != runTables_) endRun();
        if (run_ == 0) runTables_ = t;
        ++run_;
    }

    void endRun() {
        if (run_ == 0) return;
        const double square = double(run_) * double(run_);
        const double perUnit = runTables_ > 0 ? kCellRunSquarePerUnit : kRunSquarePerUnit;
        cost_.work += timesTables(kWordUnits + square / perUnit, runTables_);
        // Each break of a word reads its format changes again; in a narrow
        // cell a word breaks anywhere.
        cost_.work +=
            timesTables(double(runFormats_) * double(run_) /
                            (runTables_ > 0 ? kCellRunFormatsPerUnit : kRunFormatsPerUnit),
                        runTables_);
        run_ = 0;
        runFormats_ = 0;
        check();
    }

    void endParagraph() {
        endRun();
        cost_.work += timesTables(double(formats_) * double(formats_) / kFormatSquarePerUnit,
                                  paragraphTables_);
        cost_.work += paragraphPictures_ * paragraphPictures_ / kPictureSquarePerUnit;
        cost_.work +=
            paragraphFloats_ * paragraphFloats_ * paragraphFloats_ / kParagraphFloatCubePerUnit;
        formats_ = 0;
        paragraphTables_ = 0;
        paragraphFloats_ = 0;
        paragraphPictures_ = 0;
    }

    void check() {
        if (cost_.depth > limits_.depth || cost_.tableDepth > limits_.tableDepth ||
            cost_.work > limits_.work)
            cost_.fits = false;
    }

    QStringView s_;
    const HtmlLayoutLimits& limits_;
    HtmlLayoutCost cost_;
    std::vector<Open> open_;
    QHash<quint32, int> openByHash_;
    int anyElements_ = 0;  // open elements of uncertain name
    int detached_ = 0;     // open elements Qt may have closed
    int cursor_ = 0;       // the tables around the place Qt's importer fills
    bool importerInStep_ = true;
    qint64 looseItems_ = 0;  // list items outside any list
    qint64 run_ = 0;         // characters of the word being read
    qint64 runFormats_ = 0;  // tags within it
    int runTables_ = 0;
    qint64 formats_ = 0;  // inline elements in the paragraph being read
    int paragraphTables_ = 0;
    const bool styleMayFloat_;
    double floats_ = 0;
    double paragraphFloats_ = 0;
    double paragraphPictures_ = 0;
    double selectors_ = 0;
    double selectorElements_ = 0;
};

}  // namespace

HtmlLayoutCost MeasureHtmlLayout(QStringView html, const HtmlLayoutLimits& limits) {
    return Scan(html, limits).run();
}

}  // namespace gui
