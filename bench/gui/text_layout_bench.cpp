// What the bounds on outside pages let through: for each shape that makes
// Qt's text view slow (tables in tables, lists in lists, tags never closed,
// long words in narrow cells, floating pictures, style rules...), the
// largest page of that shape the layout-cost scan passes, laid out in a
// view as the notice window and the reading pane lay it out. Each should
// take a fraction of a second; "size" is the shape's count, "work" the
// scan's estimate in units (about 6 µs each here). Also the scan itself
// on pages of 1 MiB, the most a notice may be.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QTextBrowser>
#include <functional>

#include "platform/gui/html_layout_cost.h"
#include "platform/gui/text_layout_bounds.h"

namespace {

struct Shape {
    const char* name;
    std::function<QString(int)> page;
};

QString colours(int n, const char* separator) {
    QString out;
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<span style=\"color:#%1\">xx</span>%2")
                   .arg(QString::number(i * 997 % 0xffffff, 16).rightJustified(6, u'0'),
                        QLatin1String(separator));
    return out;
}

QString pictures(int n, const char* attributes) {
    QString out;
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<img src=\"p%1.png\" %2 width=%3 height=%4> ")
                   .arg(i)
                   .arg(QLatin1String(attributes))
                   .arg(1 + i * 37 % 300)
                   .arg(1 + i * 13 % 50);
    return out;
}

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = {
        {"nested two-cell tables",
         [](int n) {
             return QStringLiteral("<table border=1><tr><td>a</td><td>").repeated(n) + "x";
         }},
        {"nested one-cell tables",
         [](int n) { return QStringLiteral("<table><tr><td>").repeated(n) + "x"; }},
        {"rows of two cells in nested tables",
         [](int n) {
             return QStringLiteral("<table><tr><td>").repeated(8) + "<table>" +
                    QStringLiteral("<tr><td>x</td><td>y</td></tr>").repeated(n) + "</table>";
         }},
        {"tables after a table's last cell",
         [](int n) {
             return "<table><tr><td>a</td></tr>" +
                    QStringLiteral("<table><tr><td>b</td></tr></table>").repeated(n);
         }},
        {"nested lists", [](int n) { return QStringLiteral("<ul><li>").repeated(n) + "x"; }},
        {"items of one list", [](int n) { return "<ol>" + QStringLiteral("<li>x").repeated(n); }},
        {"unclosed divs", [](int n) { return QStringLiteral("<div>").repeated(n) + "x"; }},
        {"unclosed <b><i>", [](int n) { return QStringLiteral("<b><i>").repeated(n) + "x"; }},
        {"plain paragraphs",
         [](int n) { return QStringLiteral("<p>펠로린 공지</p>").repeated(n); }},
        {"words", [](int n) { return QStringLiteral("펠로린 ").repeated(n); }},
        {"one unbroken word", [](int n) { return QString(n, u'x'); }},
        {"an unbroken word in a narrow cell",
         [](int n) {
             return "<table><tr><td width=1>" + QString(n, u'x') + "</td><td>y</td></tr></table>";
         }},
        {"format changes in one word in a narrow cell",
         [](int n) {
             return "<table><tr><td width=1>" + colours(n, "") + "</td><td>y</td></tr></table>";
         }},
        {"format changes in one paragraph", [](int n) { return colours(n, " "); }},
        {"pictures in one paragraph", [](int n) { return pictures(n, ""); }},
        {"floating pictures in one paragraph", [](int n) { return pictures(n, "align=left"); }},
        {"columns of a wide table",
         [](int n) {
             return "<table>" +
                    QStringLiteral("<tr><td colspan=%1>x</td></tr>").arg(n).repeated(10) +
                    "</table>";
         }},
        {"style rules over 2,000 nested elements",
         [](int n) {
             QString rules = QStringLiteral("<style>");
             for (int i = 0; i < n; ++i)
                 rules += QStringLiteral("div div .c%1 { color: red }\n").arg(i);
             return rules + "</style>" + QStringLiteral("<div>").repeated(50) +
                    QStringLiteral("<p>x</p>").repeated(2000);
         }},
    };
    return all;
}

// The largest count the scan passes (up to a million).
int largestPassed(const Shape& shape) {
    const auto passes = [&](int n) { return gui::HtmlFitsTextLayout(shape.page(n)); };
    int low = 0, high = 1;
    while (high < (1 << 20) && passes(high)) low = high, high *= 2;
    while (high - low > 1) {
        const int mid = low + (high - low) / 2;
        (passes(mid) ? low : high) = mid;
    }
    return low;
}

// The notice window's view: pictures named by the page are blank.
class View : public QTextBrowser {
public:
    QVariant loadResource(int type, const QUrl&) override {
        if (type != QTextDocument::ImageResource) return QString();
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
};

void LayOutLargestPassed(benchmark::State& state) {
    const Shape& shape = shapes()[size_t(state.range(0))];
    state.SetLabel(shape.name);
    const int n = largestPassed(shape);
    const QString page = shape.page(n);
    View view;
    view.resize(640, 480);
    view.show();
    for (auto _ : state) {
        view.setHtml(page);
        benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
        QApplication::processEvents();
    }
    state.counters["size"] = n;
    state.counters["work"] = gui::MeasureHtmlLayout(page).work;
}
BENCHMARK(LayOutLargestPassed)
    ->DenseRange(0, 17)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The scan over the most a page may be: plain paragraphs (the scan stops
// once their cost passes the limit), cells without rows (it stops at the
// table limit), and closing tags that each search hundreds of open elements
// down to one of uncertain name (it reads the whole page).
void ScanLargestPage(benchmark::State& state) {
    QString page;
    switch (state.range(0)) {
        case 0:
            state.SetLabel("paragraphs");
            page = QStringLiteral("<p>펠로린 공지 <b>본문</b></p>");
            break;
        case 1:
            state.SetLabel("cells without rows");
            page = QStringLiteral("<td></tr>");
            break;
        default:
            state.SetLabel("closing tags searching 500 open elements");
            page = "<x&#1;>" + QStringLiteral("<b>").repeated(500);
            page += QStringLiteral("</zzz>").repeated(int((gui::kMaxHtmlLength - page.size()) / 6));
            break;
    }
    while (page.size() * 2 <= gui::kMaxHtmlLength) page += page;
    for (auto _ : state) benchmark::DoNotOptimize(gui::MeasureHtmlLayout(page));
}
BENCHMARK(ScanLargestPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
