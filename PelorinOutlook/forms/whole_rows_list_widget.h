// A list box that shows whole rows only: the height its layout gives it that
// would cut the last row in view is left blank below the rows instead, and
// texts wider than the list are shortened in the middle rather than scrolled
// sideways (an address keeps its start and its domain).
#pragma once

#include <QListWidget>

namespace forms {

class WholeRowsListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit WholeRowsListWidget(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void fitWholeRows();
};

}  // namespace forms
