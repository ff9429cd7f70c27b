// The cost of a page to Qt's text view, read from its tags: hostile shapes
// that crash or stop Qt's layout are refused, however few bytes they take;
// ordinary pages pass; nesting is counted as Qt nests (unclosed tags stay
// open, a cell without a row gets a table); and on random tag soup Qt never
// nests tables or lists deeper than the scan counted.
#include "platform/gui/html_layout_cost.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTextDocument>
#include <cstdlib>
#include <limits>

#include "platform/gui/tests/qt_nesting.h"
#include "platform/testing/test_application.h"

using gui::HtmlLayoutCost;
using gui::MeasureHtmlLayout;

namespace {

QString repeat(const QString& s, int n) {
    return s.repeated(n);
}

// Qt's page as the scan sees it, for the figures beyond the limits.
constexpr gui::HtmlLayoutLimits kNoLimits{1 << 30, 1 << 30,
                                          std::numeric_limits<double>::infinity()};

struct Shape {
    const char* name;
    QString html;
};

// Each was reported to crash the client or keep it at full load, or was
// measured to take seconds in Qt's view (bench/gui/text_layout_bench.cpp).
std::vector<Shape> hostileShapes() {
    const QString word = QString(40000, u'x');
    QString floats, formats, colours;
    for (int i = 0; i < 800; ++i)
        floats += QStringLiteral("<img src=\"a%1.png\" align=left width=%2 height=%3> ")
                      .arg(i)
                      .arg(1 + i * 37 % 300)
                      .arg(1 + i * 13 % 50);
    for (int i = 0; i < 1000; ++i)
        formats += QStringLiteral("<span style=\"color:#%1\">xxx</span>")
                       .arg(QString::number(i * 997, 16).rightJustified(6, u'0'));
    QString rules = QStringLiteral("<style>");
    for (int i = 0; i < 3000; ++i) rules += QStringLiteral("div div .c%1 { color: red }\n").arg(i);
    rules += QStringLiteral("</style>");
    return {
        {"3000 nested one-cell tables",
         repeat("<table><tr><td>", 3000) + "x" + repeat("</td></tr></table>", 3000)},
        {"30 nested two-cell tables",
         repeat("<table border=1><tr><td>a</td><td>", 30) + "x" + repeat("</td></tr></table>", 30)},
        {"500 nested one-cell tables", repeat("<table><tr><td>", 500) + "x"},
        {"16 nested tables, unclosed", repeat("<table><tr><td>a<td>", 16)},
        {"cells without rows, each in a table of its own", repeat("<td>a</tr>", 40)},
        {"tables after a table's last cell, nesting in Qt's importer",
         "<table><tr><td>a</td></tr>" + repeat("<table><tr><td>b</td></tr></table>", 40)},
        {"tables named in quotes and spaces", repeat("<\"table\"><tr>< td>", 30)},
        {"tables named by character references", repeat("<t&#97;ble><tr><td>", 30)},
        {"50,000 nested lists", repeat("<ul><li>", 50000) + "x"},
        {"10,000 items in one list", "<ol>" + repeat("<li>x", 10000) + "</ol>"},
        {"200,000 divs", repeat("<div>", 200000) + "x"},
        {"60,000 unclosed <b><i>", repeat("<b><i>", 60000) + "x"},
        {"600 unclosed spans", repeat("<span>", 600) + "x"},
        {"100 rows of 100,000 columns",
         "<table>" + repeat("<tr><td colspan=100000>x</td></tr>", 100)},
        {"300 cells each spanning all rows below",
         "<table>" + repeat("<tr><td rowspan=100000>x</td></tr>", 300)},
        {"a 40,000-letter word in a narrow cell",
         "<table><tr><td width=1>" + word + "</td><td>y</td></tr></table>"},
        {"a 300,000-letter word", QString(300000, u'x')},
        {"800 floating pictures in one paragraph", floats},
        {"1,000 format changes in one word in a narrow cell",
         "<table><tr><td width=1>" + formats + "</td><td>y</td></tr></table>"},
        {"3,000 style rules over 2,000 nested elements",
         rules + repeat("<div>", 50) + repeat("<p>x</p>", 2000)},
    };
}

}  // namespace

TEST(HtmlLayoutCost, RefusesHostileShapes) {
    for (const Shape& shape : hostileShapes()) {
        SCOPED_TRACE(shape.name);
        const HtmlLayoutCost cost = MeasureHtmlLayout(shape.html);
        EXPECT_FALSE(cost.fits) << shape.html.size() << " characters: depth " << cost.depth
                                << ", tables " << cost.tableDepth << ", work " << cost.work;
    }
}

TEST(HtmlLayoutCost, DeepNestingInFewBytesIsRefused) {
    // 1.6 KB, 99 KB: the reported pages.
    const QString twoCell =
        repeat("<table border=1><tr><td>a</td><td>", 30) + repeat("</td></tr></table>", 30);
    EXPECT_LT(twoCell.size(), 1700);
    EXPECT_FALSE(MeasureHtmlLayout(twoCell).fits);
    const HtmlLayoutCost full = MeasureHtmlLayout(twoCell, kNoLimits);
    EXPECT_EQ(full.tableDepth, 30);
    const QString oneCell = repeat("<table><tr><td>", 3000) + repeat("</td></tr></table>", 3000);
    EXPECT_EQ(MeasureHtmlLayout(oneCell, kNoLimits).tableDepth, 3000);
}

TEST(HtmlLayoutCost, OrdinaryPagesPass) {
    const QString notice = QStringLiteral(
        "<html><head><title>공지사항</title><style>p { margin: 4px; }</style></head><body>"
        "<h3>펠로린 2.1 업데이트 안내</h3><p>새 버전에서 달라진 점을 알려 드립니다.</p>"
        "<table border=1 cellpadding=4><tr><th>항목</th><th>내용</th></tr>"
        "<tr><td>온라인 필터</td><td>규칙 1,200개 추가</td></tr>"
        "<tr><td>속도</td><td>검사가 두 배 빨라졌습니다</td></tr></table>"
        "<ul><li>스팸함 비우기 개선<li>친구 목록 가져오기 개선</ul>"
        "<p><img src=\"http://www.example.com/notice.png\" width=400 height=120>"
        "<p>문의: <a href=\"mailto:help@example.com\">help@example.com</a></body></html>");
    QString reply = QStringLiteral("<p>답장입니다.");
    for (int i = 0; i < 20; ++i) reply += QStringLiteral("<blockquote>%1번째 인용<br>").arg(i);
    QString sloppyTable = QStringLiteral("<table>");
    for (int r = 0; r < 50; ++r) sloppyTable += QStringLiteral("<tr><td>a<td>b<td>c<td>d");
    QFile newsletter(QString::fromLocal8Bit(std::getenv("PELORIN_SOURCE_DIR")) +
                     "/platform/gui/tests/data/newsletter.html");
    ASSERT_TRUE(newsletter.open(QIODevice::ReadOnly));
    const Shape pages[] = {
        {"a notice with a table, a list and a picture", notice},
        {"a reply quoting 20 replies", reply},
        {"a newsletter of nested tables with spans", QString::fromUtf8(newsletter.readAll())},
        {"300 paragraphs with unclosed <p><font>", repeat("<p><font color=red>글자 ", 300)},
        {"a table of 200 cells without closing tags", sloppyTable},
        {"a form with 300 unclosed <option>s", "<select>" + repeat("<option>항목", 300)},
        {"100 KB of text", repeat("펠로린은 스팸 메일을 걸러 줍니다. ", 5000)},
    };
    for (const Shape& page : pages) {
        SCOPED_TRACE(page.name);
        const HtmlLayoutCost cost = MeasureHtmlLayout(page.html);
        EXPECT_TRUE(cost.fits) << "depth " << cost.depth << ", tables " << cost.tableDepth
                               << ", work " << cost.work;
    }
}

TEST(HtmlLayoutCost, CountsNestingAsQtDoes) {
    struct Case {
        const char* html;
        int depth, tables;
    };
    const Case cases[] = {
        {"<b><i>x", 2, 0},                         // unclosed tags stay open
        {"<b><i>x</i></b><u>y", 2, 0},             // closed ones do not
        {"<B><I>x</b></i>", 2, 0},                 // names in any case
        {"<b><i>x</b>y", 2, 0},                    // a closing tag closes what is inside
        {"<p>a<p>b<p>c", 1, 0},                    // a paragraph closes the one before
        {"<head><p><p><p>", 2, 0},                 // ... also a hidden one
        {"<p><font>a<p><font>b<p>", 2, 0},         // ... and the inline elements between
        {"<div><p>a<div><p>b", 4, 0},              // ... but not across a block
        {"<ul><li>a<li>b<li>c", 2, 0},             // a list item closes the one before
        {"<table><tr><td>a<td>b<tr><td>c", 3, 1},  // cells and rows close the ones before
        {"<td>x", 3, 1},                           // a cell gets a table and a row
        {"<td></tr><td></tr><td>", 5, 3},          // ... each time no row is open
        {"<title><td></tr><td>", 5, 2},            // ... laid out even in a hidden element
        {"<th>x", 1, 0},                           // a header cell does not
        {"<div><span><th><b><i>", 3, 0},           // ... it closes everything before
        {"<!-- <b><i> -->x", 0, 0},                // comments hide tags
        {"<!DOCTYPE <b>>x", 0, 0},                 // so do declarations, to the first '>'
        {"<a title=\"<b><i>\">x", 1, 0},           // so do quoted attributes
        {"<a title='x\\'<b>'>x", 1, 0},            // ... single quotes with escapes too
        {"<b></ b>x", 1, 0},                       // a space after "</" makes no closing tag
        {"< b>x", 1, 0},                           // but a space after "<" opens one
        {"<b/>x<i />y", 1, 0},                     // "/>" closes at once
        {"<br><img><hr>x", 1, 0},                  // elements that never hold others
        {"<\"table\"><tr><td>x", 3, 1},            // a quoted name
        {"<t&#97;ble><b>", 2, 1},                  // a name with a reference may be a table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        const HtmlLayoutCost cost = MeasureHtmlLayout(QString::fromUtf8(c.html), kNoLimits);
        EXPECT_EQ(cost.depth, c.depth);
        EXPECT_EQ(cost.tableDepth, c.tables);
    }
}

// The scan's guarantee, checked against Qt itself on tag soup made of the
// pieces whose nesting rules are subtle.
TEST(HtmlLayoutCost, NeverCountsLessNestingThanQt) {
    testsupport::TestApplication();
    const QStringList pieces = {"<table>",
                                "<tr>",
                                "<td>",
                                "<th>",
                                "</td>",
                                "</tr>",
                                "</table>",
                                "<tbody>",
                                "</tbody>",
                                "<caption>",
                                "<td rowspan=3>",
                                "<td colspan=2 rowspan=2>",
                                "<td colspan=&#50;>",
                                "<table><tr><td>a</td></tr>",
                                "<table><tr><td>b</td></tr></table>",
                                "<p>",
                                "</p>",
                                "<b>",
                                "</b>",
                                "<div>",
                                "</div>",
                                "<ul>",
                                "<li>",
                                "</ul>",
                                "<dl>",
                                "<dd>",
                                "<head>",
                                "<body>",
                                "<t&#100;>",
                                "<x&#1;>",
                                "</x&#1;>",
                                "<\"table\">",
                                "</'tr'>",
                                "< /table>",
                                "</ table>",
                                "<!--",
                                "-->",
                                "\"",
                                "'",
                                "=",
                                "<",
                                ">",
                                "/>",
                                "x",
                                "<br>",
                                "<img>",
                                "<title>",
                                "</title>",
                                "<style>",
                                "</head>",
                                "<ol>",
                                "<li>",
                                "'''"};
    QRandomGenerator random(20261212);
    for (int round = 0; round < 3000; ++round) {
        QString html;
        const int n = 1 + random.bounded(80);
        for (int i = 0; i < n; ++i) html += pieces[random.bounded(int(pieces.size()))];
        html += "<ul><li>x";
        const HtmlLayoutCost cost = MeasureHtmlLayout(html, kNoLimits);
        QTextDocument document;
        document.setHtml(html);
        ASSERT_LE(testsupport::frameDepth(document.rootFrame()), cost.tableDepth)
            << qPrintable(html);
        ASSERT_LE(testsupport::listDepth(document), cost.depth) << qPrintable(html);
    }
}
