// Which labels of a window would read a text from outside (a subject, an
// address, a name a server sent) as markup. A label left to guess takes any
// text that starts like a tag for markup, so "<img src=/dev/zero>" in a
// subject would have it read that file as a picture and nested tables would
// tie up its layout; such a text must show as the characters it is.
#pragma once

#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace testsupport {

// The names of the labels under `window` showing `text` (or part of it) that
// take it as markup.
inline QStringList LabelsReadingMarkup(const QWidget& window, const QString& text) {
    QStringList found;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->text().contains(text)) continue;
        const bool markup =
            label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (markup) found << label->objectName();
    }
    return found;
}

}  // namespace testsupport
