// What the settings-page tests share: finding controls by name, clicking a
// tree node as a user does, letting closed pages go.
#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeWidget>

#include "PelorinControl/pl_image_button.h"
#include "platform/gui/tree_view.h"

namespace settingstest {

template <class T>
T* control(QWidget* form, const char* name) {
    T* found = form->findChild<T*>(QLatin1String(name));
    if (!found) qWarning("no control %s", name);
    return found;
}

inline void press(QWidget* form, const char* button) {
    QTest::mouseClick(control<PelorinControl::PLImageButton>(form, button), Qt::LeftButton);
}

// Pages closed by their own handlers are deleted once the event is done.
inline void letClosedPagesGo() {
    for (int n = 0; n < 3; ++n) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Clicks the node with this key in the page's tree.
inline void clickNode(QWidget* page, const QString& key) {
    auto* tree = control<QTreeWidget>(page, "MenuTree");
    QTreeWidgetItem* node = gui::treeview::NodeByKey(tree, key);
    if (!node) {
        qWarning("no node %s", qPrintable(key));
        return;
    }
    tree->scrollToItem(node);
    const QRect where = tree->visualItemRect(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, where.center());
}

// The lines of a label's text as the label lays them out at its width that
// do not end at a space (a word broken inside), each shown as "line|next".
inline QStringList brokenLines(QLabel* label) {
    QTextDocument document;
    document.setDefaultFont(label->font());
    if (label->textFormat() == Qt::PlainText)
        document.setPlainText(label->text());
    else
        document.setHtml(label->text());
    document.setDocumentMargin(0);
    document.setTextWidth(label->contentsRect().width());
    QStringList broken;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout* layout = block.layout();
        for (int n = 0; n + 1 < layout->lineCount(); ++n) {
            const QTextLine line = layout->lineAt(n);
            const int end = line.textStart() + line.textLength();
            if (end > 0 && !text.at(end - 1).isSpace())
                broken << text.mid(line.textStart(), line.textLength()) + u'|' + text.mid(end, 4);
        }
    }
    return broken;
}

}  // namespace settingstest
