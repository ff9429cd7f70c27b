// A delegate that keeps the sizes it measured. A column that fits its
// contents is measured again over up to 1,000 rows at every relayout of
// the view (showing, resizing, scroll bars coming and going); with text
// layout per cell that was most of the cost of showing a big folder. A
// cell's size is measured once while its row, the font and the style stay.
#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

namespace mailclient::app {

class CellSizeCache : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Follows `model`'s changes: a changed or removed row is measured anew.
    CellSizeCache(QAbstractItemModel* model, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void clear() { sizes_.clear(); }

private:
    struct Key {
        const void* row;
        int column;
        bool operator==(const Key& other) const {
            return row == other.row && column == other.column;
        }
    };
    friend size_t qHash(const Key& key, size_t seed) {
        return qHashMulti(seed, key.row, key.column);
    }

    mutable QHash<Key, QSize> sizes_;
    // What every measured size depends on besides the cell itself.
    mutable QFont font_;
    mutable const void* style_ = nullptr;
    mutable QStyleOptionViewItem::ViewItemFeatures features_;
    mutable QSize decorationSize_;
};

}  // namespace mailclient::app
