#include "platform/gui/window_placement.h"

#include <QApplication>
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
    // No frame, whatever frames the other windows have.
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    const QWindow* handle = window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    if (!margins.isNull()) {
        lastFrameMargins() = margins;
        return margins;
    }
    return lastFrameMargins();
}

// The window a window belongs to, when it is shown: its parent's window, or
// the one the window system has it stand over (a dialog's transient parent).
const QWindow* shownOwnerOf(const QWidget* window) {
    const QWindow* owner = nullptr;
    if (const QWidget* parent = window->parentWidget())
        owner = parent->window()->windowHandle();
    else if (const QWindow* handle = window->windowHandle())
        owner = handle->transientParent();
    return owner && owner->isVisible() ? owner : nullptr;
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

QRect WindowFrame(const QWidget* widget) {
    if (!widget) return {};
    const QWidget* window = widget->window();
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameGeometry() : window->frameGeometry();
}

void StandOverActiveWindow(QWidget* window) {
    if (!window || !window->isWindow() || window->parentWidget()) return;
    QWidget* active = QApplication::activeModalWidget();
    if (!active) active = QApplication::activeWindow();
    if (!active || !active->isVisible() || active->window() == window) return;
    // Its native window is made now, to tell the window system what it
    // stands over; the owner may go first, the window system forgets it then.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(active->window()->windowHandle());
}

void KeepInsideScreen(QWidget* window) {
    if (!window || !window->isWindow()) return;
    const QMargins margins = frameMarginsOf(window);
    // Worked out from the client area and the frame as the window manager
    // has it now (pos() may still hold a frame of an earlier moment); the
    // window is then given its client area, which puts the frame where meant.
    const QRect client = window->geometry();
    QRect frame = client.marginsAdded(margins);
    const bool unplaced = !window->testAttribute(Qt::WA_Moved);
    const QWindow* owner = unplaced ? shownOwnerOf(window) : nullptr;
    // Nobody placed it: centred over the window it belongs to (a dialog over
    // its window, each time it is shown), else in the middle of the area
    // rather than in its corner.
    if (owner) frame.moveCenter(owner->frameGeometry().center());
    QScreen* screen = screenOf(window, frame);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (unplaced && !owner) frame.moveCenter(area.center());
    if (unplaced) window->setProperty(kPlacedOverOwner, owner ? QVariant(true) : QVariant());
    QRect placed = FrameInsideArea(frame, area).marginsRemoved(margins);
    // A window that can't be made as small keeps its corner in the area.
    placed.setSize(placed.size().expandedTo(window->minimumSize()));
    if (placed != client) window->setGeometry(placed);
}

}  // namespace gui
