/*
 * Caches sizeHint per cell, keyed by the index's internal pointer and column. The whole cache is
 * dropped whenever the model resets, removes rows or changes data. It is also dropped when the
 * option's font, style, features or decoration size differ from the last call.
 */
#include "mailclient/app/cell_size_cache.h"

#include <QWidget>

namespace mailclient::app {

CellSizeCache::CellSizeCache(QAbstractItemModel* model, QObject* parent)
    : QStyledItemDelegate(parent) {
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &CellSizeCache::clear);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CellSizeCache::clear);
    connect(model, &QAbstractItemModel::dataChanged, this, &CellSizeCache::clear);
}

QSize CellSizeCache::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const void* style = option.widget ? static_cast<const void*>(option.widget->style()) : nullptr;
    // Any change here makes every cached size stale, so all of them are dropped before measuring.
    // The style is compared by address only.
    if (option.font != font_ || style != style_ || option.features != features_ ||
        option.decorationSize != decorationSize_) {
        sizes_.clear();
        font_ = option.font;
        style_ = style;
        features_ = option.features;
        decorationSize_ = option.decorationSize;
    }
    const Key key{index.internalPointer(), index.column()};
    auto it = sizes_.constFind(key);
    if (it != sizes_.constEnd()) return *it;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    sizes_.insert(key, size);
    return size;
}

}  // namespace mailclient::app
