#include "platform/gui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace gui {

namespace {

// Frames of windows on this display, as last seen: a window shown for the
// first time has no frame yet, and most likely gets one of this size.
QMargins& lastFrameMargins() {
    static QMargins margins;
    return margins;
}

QMargins frameMarginsOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    if (!margins.isNull()) {
        lastFrameMargins() = margins;
        return margins;
    }
    return lastFrameMargins();
}

QScreen* screenOf(const QWidget* window, const QRect& frame) {
    if (QScreen* at = QGuiApplication::screenAt(frame.center())) return at;
    if (QScreen* own = window->screen()) return own;
    return QGuiApplication::primaryScreen();
}

}  // namespace

QRect FrameInsideArea(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    QRect placed = frame;
    placed.setWidth(std::min(frame.width(), area.width()));
    placed.setHeight(std::min(frame.height(), area.height()));
    placed.moveLeft(std::clamp(frame.left(), area.left(), area.right() - placed.width() + 1));
    placed.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - placed.height() + 1));
    return placed;
}

void KeepInsideScreen(QWidget* window) {
    if (!window || !window->isWindow()) return;
    const QMargins margins = frameMarginsOf(window);
    // Worked out from the client area and the frame as the window manager
    // has it now (pos() may still hold a frame of an earlier moment); the
    // window is then given its client area, which puts the frame where meant.
    const QRect client = window->geometry();
    QRect frame = client.marginsAdded(margins);
    QScreen* screen = screenOf(window, frame);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (!window->testAttribute(Qt::WA_Moved) && !window->parentWidget()) {
        // Nobody placed it: the middle of the area rather than its corner.
        // (A dialog over its window is placed there by Qt and stays.)
        frame.moveCenter(area.center());
    }
    QRect placed = FrameInsideArea(frame, area).marginsRemoved(margins);
    // A window that can't be made as small keeps its corner in the area.
    placed.setSize(placed.size().expandedTo(window->minimumSize()));
    if (placed != client) window->setGeometry(placed);
}

}  // namespace gui
