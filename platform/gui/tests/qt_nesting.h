// How deep Qt nested what it made of a page: the frames (tables) within
// frames of its document, and its lists within lists.
#pragma once

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>

namespace testsupport {

inline int frameDepth(QTextFrame* frame) {
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames()) {
        // A picture leaves an empty frame behind, which holds nothing.
        const bool holds =
            qobject_cast<QTextTable*>(child) || child->lastPosition() >= child->firstPosition();
        deepest = std::max(deepest, frameDepth(child) + (holds ? 1 : 0));
    }
    return deepest;
}

inline int listDepth(const QTextDocument& document) {
    int deepest = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        if (b.textList()) deepest = std::max(deepest, b.textList()->format().indent());
    return deepest;
}

}  // namespace testsupport
