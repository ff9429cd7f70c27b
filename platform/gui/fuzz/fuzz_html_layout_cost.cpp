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
#include <QTextFrame>
#include <QTextTable>

#include "platform/gui/html_layout_cost.h"

namespace {

int frameDepth(QTextFrame* frame) {
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames()) {
        const bool holds =
            qobject_cast<QTextTable*>(child) || child->lastPosition() >= child->firstPosition();
        deepest = std::max(deepest, frameDepth(child) + (holds ? 1 : 0));
    }
    return deepest;
}

}  // namespace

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
    if (frameDepth(document.rootFrame()) > cost.tableDepth) std::abort();
    return 0;
}
