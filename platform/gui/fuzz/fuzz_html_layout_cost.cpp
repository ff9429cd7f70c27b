// Feeds arbitrary pages to the layout-cost scan. It must end on any input,
// and a page it lets through must be one Qt's text view lays out (within
// the fuzzer's time-out) with no deeper nesting of tables than it counted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include "platform/gui/html_layout_cost.h"
#include "platform/gui/tests/qt_nesting.h"

// The font library keeps what it loads for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libfreetype\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const gui::HtmlLayoutCost cost = gui::MeasureHtmlLayout(html);
    if (!cost.fits) return 0;
    QTextDocument document;
    document.setTextWidth(600);
    document.setHtml(html);
    (void)document.documentLayout()->documentSize();
    if (testsupport::frameDepth(document.rootFrame()) > cost.tableDepth) std::abort();
    return 0;
}
