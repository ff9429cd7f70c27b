/*
 * Keeps the list showing whole rows by turning the leftover height into a bottom viewport margin.
 * The margin is recomputed after each resize and each row insertion. The row height is read from
 * the first row, which uniform item sizes make valid for every row.
 */
#include "PelorinOutlook/forms/whole_rows_list_widget.h"

#include <QScrollBar>

namespace forms {

WholeRowsListWidget::WholeRowsListWidget(QWidget* parent) : QListWidget(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideMiddle);
    setUniformItemSizes(true);
    // The blank below the rows looks like the list's own background.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void WholeRowsListWidget::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    fitWholeRows();
}

void WholeRowsListWidget::rowsInserted(const QModelIndex& parent, int start, int end) {
    QListWidget::rowsInserted(parent, start, end);
    fitWholeRows();
}

void WholeRowsListWidget::fitWholeRows() {
    const int row = count() > 0 ? sizeHintForRow(0) : 0;
    const int height = contentsRect().height();
    // Example: a content height of 100 with 18-pixel rows leaves 100 % 18 = 10 pixels as the
    // margin; an empty list gets 0.
    const int spare = row > 0 ? height % row : 0;
    if (viewportMargins().bottom() != spare) setViewportMargins(0, 0, 0, spare);
}

}  // namespace forms
